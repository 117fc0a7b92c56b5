// The loader: image size and layout, header checks, header info, and the fill call's capacity.
#include "common/byte_reader.h"
#include "generated_db.h"
#include "paramdb/quix_internal.h"

#include <cstring>

using qxfgen::Bytes;
using testdb::Db;

namespace {

uint32_t u32(const Bytes& b, uint64_t at) { return orlw::load_u32le(b.data() + at); }
// A table's slots are numbered from 1 and keep their size in the second word of each 8-byte slot;
// for example, slot 2 of the table at 32 is read at 44.
uint32_t slot_size(const Bytes& b, uint64_t table, int s) { return u32(b, table + 8 * (s - 1) + 4); }

// The image size worked out from the file alone: header, table, kept sections with the
// media list packed, each media block's head, table and kept sections, the path and a zero.
uint64_t expected_size(const Db& db, uint64_t* path_at) {
  const Bytes& f = db.bytes;
  // This accumulates the media list as the loader stores it: 8 bytes, then for each entry 8 + 46
  // bytes plus the run-length-coded size of the bytes after its first 46.
  uint64_t packed = 8;
  for (uint64_t w : db.layout.entry_length) {
    const uint32_t length = u32(f, w);
    // With no output buffer, rle_pack only measures the coded length.
    const size_t code = quix::rle_pack(nullptr, 0, f.data() + w + 4 + 46, length - 46);
    packed += 8 + 46 + code;
  }
  // The image starts with 32 header bytes and a 224-byte table of 28 slots, followed by the packed
  // list.
  uint64_t size = 32 + 224 + packed;
  // Only sections 1, 17, 18, 13, 15, 16 and 19 add their size to the image.
  for (int s : {1, 17, 18, 13, 15, 16, 19}) size += slot_size(f, 32, s);
  for (uint64_t head : db.layout.block_head) {
    // Each own block adds 230 bytes of head and table, plus the same kept sections sized from its
    // own table at head + 6.
    size += 230;
    for (int s : {1, 17, 18, 13, 15, 16, 19}) size += slot_size(f, head + 6, s);
  }
  *path_at = size;
  // The path follows the sections, and the one extra byte is its terminating zero.
  return size + db.path.size() + 1;
}

}  // namespace

TEST(Loader, ImageSizeAndLayoutFollowTheFile) {
  struct Case {
    int model;
    bool own_blocks;
  };
  // Model 1 runs both with and without own blocks, so the size formula is checked on a file whose
  // head list is empty.
  for (Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{1, false}}) {
    qxfgen::Variants v;
    v.no_own_blocks = !c.own_blocks;
    Db db(c.model, v);
    ASSERT_FALSE(db.image.empty()) << c.model;
    EXPECT_EQ(db.layout.block_head.empty(), !c.own_blocks);
    uint64_t path_at = 0;
    EXPECT_EQ(db.image.size(), expected_size(db, &path_at)) << c.model;
    EXPECT_EQ(db.image.back(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(db.image.data() + path_at)), db.path);
    EXPECT_EQ(0, std::memcmp(db.image.data(), db.bytes.data(), 32)) << "header as stored";
    // The table as stored, but slot 2's size holds the packed media list.
    EXPECT_EQ(0, std::memcmp(db.image.data() + 32, db.bytes.data() + 32, 12));
    EXPECT_NE(slot_size(db.image, 32, 2), slot_size(db.bytes, 32, 2));
    // Bytes 48 to 255 hold slots 3 to 28, copied unchanged.
    EXPECT_EQ(0, std::memcmp(db.image.data() + 48, db.bytes.data() + 48, 224 - 16));
    // Section 1's data starts right after the header and table at 256, so the packed list begins
    // at 256 plus section 1's size.
    EXPECT_EQ(u32(db.image, 256 + slot_size(db.bytes, 32, 1)), slot_size(db.bytes, 32, 2))
        << "the packed list starts with the raw size of section 2";
  }
}

TEST(Loader, ChecksMagicAndVersionOnly) {
  struct Case {
    const char* what;
    size_t at;
    const char* bytes;
    bool loads;
  };
  // The magic at 0, the zero at 4 and the format version at 9 are checked; bytes 5 to 8 and the
  // version texts from 12 are not.
  const Case cases[] = {
      {"junk after the magic's zero", 5, "\x7f\x01\x02\x03", true},
      {"fifth byte not zero", 4, "X", false},
      {"other magic", 0, "quiz", false},
      {"format version 3.1", 9, "3.1", false},
      {"format version 2.0", 9, "2.0", false},
      {"version texts are free", 12, "9.9XXXXXXXXYYZZZ", true},
  };
  const Db base(qxfgen::kLPR300);
  for (const Case& c : cases) {
    Bytes f = base.bytes;
    std::memcpy(f.data() + c.at, c.bytes, std::strlen(c.bytes));
    const std::string path = base.dir.file("header.QXF");
    ASSERT_TRUE(qxfgen::write_file(path, f));
    EXPECT_EQ(quix_load_file(path.c_str(), nullptr, 0) != 0, c.loads) << c.what;
    EXPECT_EQ(!testdb::load(path).empty(), c.loads) << c.what;
  }
}

TEST(Loader, HeaderInfoCopiesTheTextFields) {
  Db lpr300(qxfgen::kLPR300), lpr200(qxfgen::kLPR200);
  QuixHeaderInfo info;
  // Filling with 0x55 beforehand shows that the call writes every terminator and pad byte itself.
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(quix3GetHeaderInfo(lpr300.img(), &info), 1);
  EXPECT_STREQ(info.magic, "quix");
  EXPECT_STREQ(info.format_version, "3.0");
  EXPECT_STREQ(info.version_text1, "1.2");
  EXPECT_STREQ(info.version_text2, "20091130");
  EXPECT_STREQ(info.version_text3, "01");
  EXPECT_STREQ(info.version_text4, "E01");
  for (size_t i = 5; i < sizeof info.magic; ++i) EXPECT_EQ(info.magic[i], 0);
  ASSERT_EQ(quix3GetHeaderInfo(lpr200.img(), &info), 1);
  EXPECT_STREQ(info.version_text1, "1.3");
  EXPECT_STREQ(info.version_text4, "") << "an empty fourth text";
  EXPECT_EQ(quix3GetHeaderInfo(lpr200.img(), nullptr), 0);
  EXPECT_EQ(quix3GetHeaderInfo(nullptr, &info), 0);
}

TEST(Loader, FillCallNeverWritesPastItsCapacity) {
  Db db(qxfgen::kLPR200);
  const uint32_t size = quix_load_file(db.path.c_str(), nullptr, 0);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> small(size + 16, 0xAB);
  // A capacity one byte short is refused, and every guard byte from size − 1 on stays untouched.
  EXPECT_EQ(quix_load_file(db.path.c_str(), small.data(), size - 1), 0u);
  for (size_t i = size - 1; i < small.size(); ++i) ASSERT_EQ(small[i], 0xAB) << i;

  // The file grows between the two calls: the fill call refuses instead of overflowing.
  qxfgen::Variants more;
  // Together these variants make the file larger, so its image no longer fits in size.
  more.duplicate_hidden_first = more.long_name = more.unmatched_selection = true;
  ASSERT_TRUE(qxfgen::write_file(db.path, qxfgen::build_file(qxfgen::describe(qxfgen::kLPR200, more))));
  std::vector<uint8_t> image(size + 16, 0xAB);
  EXPECT_EQ(quix_load_file(db.path.c_str(), image.data(), size), 0u);
  for (size_t i = size; i < image.size(); ++i) ASSERT_EQ(image[i], 0xAB) << i;

  // It shrinks: the image of the new file fits and is built whole.
  const Bytes smaller = qxfgen::build_file(qxfgen::describe(qxfgen::kLPR200, {.no_own_blocks = true}));
  ASSERT_TRUE(qxfgen::write_file(db.path, smaller));
  // The smaller file's image fits in the old capacity, and the fill call answers that image's own
  // size, which matches a fresh size call.
  const uint32_t now = quix_load_file(db.path.c_str(), image.data(), size);
  EXPECT_GT(now, 0u);
  EXPECT_EQ(now, quix_load_file(db.path.c_str(), nullptr, 0));
}

TEST(Loader, RefusesMissingFilesAndNullPaths) {
  testdb::TempDir dir;
  EXPECT_EQ(quix_load_file(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(quix_load_file(dir.file("ORLP300M.QXF").c_str(), nullptr, 0), 0u);
  // An empty name makes the path end in a slash, which names the temporary folder itself.
  EXPECT_EQ(quix_load_file(dir.file("").c_str(), nullptr, 0), 0u) << "a directory";
}
