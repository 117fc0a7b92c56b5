// The temporary folder the platform answers: the user's own, made private, and refused when
// what stands at its path could be another's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/hoststub.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own mkdtemp folder as the host's temp root. folder(user) names the per-user
// folder "orlw-<user>" beneath it, which GetTempPathW is expected to create and answer.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    hoststub::reset();
    std::string pattern = (fs::temp_directory_path() / "orlw-temp-test-XXXXXX").string();
    // mkdtemp fills in the X's of the pattern in place, so pattern then holds the folder's real
    // name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    hoststub::set_temp_root(root.string());
  }
  void TearDown() override {
    hoststub::reset();
    std::error_code ec;
    // The error_code overload keeps cleanup from throwing, even if a case left the root half
    // removed.
    fs::remove_all(root, ec);
  }
  fs::path folder(long user) const { return root / ("orlw-" + std::to_string(user)); }
  // What GetTempPathW answers, or empty after a failure.
  static std::wstring temp_path() {
    wchar_t buffer[2048];
    DWORD n = GetTempPathW(2048, buffer);
    // GetTempPathW returns 0 on failure, which turns into an empty string here.
    return n ? std::wstring(buffer, n) : std::wstring();
  }

  fs::path root;
};

TEST_F(TempFolder, PrivateFolderOfTheUserIsMadeAndAnswered) {
  const fs::path expected = folder(long(geteuid()));
  const std::wstring answer = wintext::from_utf8(expected.string()) + L"/";
  EXPECT_EQ(temp_path(), answer);
  struct stat st;
  // lstat is used so that a link would be seen as a link rather than followed.
  ASSERT_EQ(lstat(expected.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(temp_path(), answer) << "an existing folder of the user's is taken again";

  // The size protocol: too small a buffer gets the size it needs, terminator included.
  wchar_t small[4] = {L'x', L'x', L'x', L'x'};
  // A buffer that is too small gets back the length plus 1 for the terminator and is not written.
  EXPECT_EQ(GetTempPathW(4, small), DWORD(answer.size() + 1));
  EXPECT_EQ(small[0], L'x');
  wchar_t exact[4096];
  // An exact fit returns the length without the terminator, and one character less again asks for
  // length plus 1.
  EXPECT_EQ(GetTempPathW(DWORD(answer.size() + 1), exact), DWORD(answer.size()));
  EXPECT_EQ(std::wstring(exact), answer);
  EXPECT_EQ(GetTempPathW(DWORD(answer.size()), exact), DWORD(answer.size() + 1));
}

TEST_F(TempFolder, FolderThatCouldBeAnothersIsRefused) {
  const fs::path mine = folder(long(geteuid()));
  const fs::path target = root / "target";
  fs::create_directories(target);
  // The target is private, so the link case fails only because it is a link, not because of what
  // it points to.
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
  const struct {
    const char* what;
    void (*arrange)(const fs::path& at, const fs::path& target);
    const char* problem;  // what the platform records for the host
  } cases[] = {
      {"open to others",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         fs::permissions(at, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                         fs::perm_options::replace);
       },
       "other users can reach it (mode 0705); close it with chmod 700"},
      {"link to a private folder",
       [](const fs::path& at, const fs::path& target) { fs::create_directory_symlink(target, at); },
       "it is a link, not a folder; remove it and the folder is made anew"},
      {"private plain file",
       [](const fs::path& at, const fs::path&) {
         std::ofstream(at) << "x";
         fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
       },
       "it is a file, not a folder; remove it and the folder is made anew"},
  };
  std::string at, problem;
  EXPECT_FALSE(hoststub::temp_folder_problem(at, problem)) << "nothing to tell before the folder is asked for";
  for (const auto& c : cases) {
    // Each case puts something other than a private folder at the user's own path.
    c.arrange(mine, target);
    SetLastError(0);
    EXPECT_EQ(temp_path(), L"") << c.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
    EXPECT_TRUE(hoststub::temp_folder_problem(at, problem)) << c.what;
    EXPECT_EQ(at, mine.string()) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
    // Removing the path lets the next case, and the check after the loop, start from nothing.
    fs::remove_all(mine);
  }
  EXPECT_NE(temp_path(), L"");
  EXPECT_FALSE(hoststub::temp_folder_problem(at, problem)) << "the folder answered has nothing wrong: " << problem;

  // A folder owned by another user: the folder of a user id that is not ours, made by us.
  const long other = long(geteuid()) + 4242;
  // The platform now expects the folder of a different user id. The folder it makes still belongs
  // to us, so the ownership check refuses it.
  hoststub::set_temp_user(other);
  EXPECT_EQ(temp_path(), L"");
  EXPECT_TRUE(fs::is_directory(folder(other))) << "made, then refused for its owner";
  EXPECT_TRUE(hoststub::temp_folder_problem(at, problem));
  EXPECT_EQ(problem, "it belongs to user " + std::to_string(geteuid()) + ", not to user " + std::to_string(other) +
                         "; set TMPDIR to a folder of your own");
}

TEST_F(TempFolder, TmpdirIsTheRootWhenNoneIsSet) {
  // With no root set by the host, TMPDIR is used, and its doubled trailing separator still yields
  // a single '/'.
  hoststub::set_temp_root("");
  const char* before = std::getenv("TMPDIR");
  std::string saved = before ? before : "";
  setenv("TMPDIR", (root.string() + "//").c_str(), 1);
  EXPECT_EQ(temp_path(), wintext::from_utf8(folder(long(geteuid())).string()) + L"/");
  // TMPDIR is put back as it was, or removed if it was unset.
  if (before) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}

TEST_F(TempFolder, RootWhoseNameIsNotUtf8IsAnsweredAsItsBytes) {
  // The byte 0xFF alone is not valid UTF-8, so the root's name cannot be decoded as text.
  const fs::path odd = root / "temp\xFF";
  fs::create_directories(odd);
  hoststub::set_temp_root(odd.string());
  const std::wstring answer = temp_path();
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(wintext::native_path(answer), root.string() + "/temp\xFF/orlw-" + std::to_string(geteuid()) + "/");
  EXPECT_TRUE(fs::is_directory(wintext::native_path(answer)));
}

}  // namespace
