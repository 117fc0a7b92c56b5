// The job's block files and device table files: which tables each colour mode takes, their
// bytes against the blocks the generator put in the database, and files of earlier jobs.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <optional>

#include "app/messages.h"
#include "app/parameter_database.h"
#include "driver/job/block_key.h"
#include "driver/job/page_output.h"
#include "driver/job/table_files.h"
#include "job_fixture.h"

namespace {

using testenv::k600Dpi;

// Media IDs passed as QuixID and to the database lookups; the tests compare files only within one
// media, never across them.
constexpr uint16_t kPlain = 0x0100, kCoated = 0x0400, kPhoto = 0x0300;
// Table kinds in the order the job writes them; each index also selects the block in
// expected_files and the table name in a TableNames entry.
const char* const kKinds[7] = {"csc1", "ingamma", "csc2", "outgamma", "ed", "resoparam", "index"};
using TableNames = std::array<const char*, 7>;  // null: no device table file of the kind

// The table a job takes out of a block: a csc2 record unpacked by the colour engine, any
// other table as the container stores it.
qxfgen::Bytes table_of(const qxfgen::Bytes& block, const std::string& name) {
  // A stored table whose first four bytes are not "csc2" is returned as stored, and so is one
  // shorter than four bytes.
  const qxfgen::Bytes stored = orlw::test::stored_table(block, name);
  if (stored.size() < 4 || std::string(stored.begin(), stored.begin() + 4) != "csc2") return stored;
  // The block's bytes are passed read-only in spirit; the const_cast only fits the buffer struct's
  // field type.
  const ctab_buffer in{uint32_t(block.size()), const_cast<uint8_t*>(block.data())};
  // The first extraction runs with an empty output buffer to learn the unpacked size; the second
  // runs into a vector of that size. Each call is expected to return 1.
  ctab_buffer out{0, nullptr};
  EXPECT_EQ(hbc2_extract_table(&in, &out, name.c_str()), 1);
  qxfgen::Bytes unpacked(out.size);
  out.bytes = unpacked.data();
  EXPECT_EQ(hbc2_extract_table(&in, &out, name.c_str()), 1);
  return unpacked;
}

// The files a job of a media, print method and quality flag writes (Line Drawing/Text mode),
// from the database's description.
std::map<std::string, qxfgen::Bytes> expected_files(const qxfgen::Database& db, uint16_t media_id, uint16_t method,
                                                    uint16_t flag, const TableNames& names) {
  const qxfgen::Media* m = db.find_visible(media_id);
  // A media with a single mode uses that mode whatever it is; otherwise the Line Drawing/Text mode
  // is taken.
  const qxfgen::Mode* mode = m->modes.size() == 1 ? &m->modes[0] : m->mode(qxfgen::kModeLineText);
  const qxfgen::Quality* q = mode->method(method)->quality(flag);
  const qxfgen::Sections& t = db.tables_of(*m);
  // The ingamma block is always block 1 of the whole database, not one chosen by the quality or
  // the media's sections.
  const qxfgen::Block* blocks[7] = {t.block(qxfgen::kCsc1, q->csc1),  db.db.block(qxfgen::kInGamma, 1),
                                    t.block(qxfgen::kCsc2, q->csc2),  t.block(qxfgen::kOutGamma, q->outgamma),
                                    t.block(qxfgen::kEd, q->ed),      t.block(qxfgen::kResoParam, q->resoparam),
                                    t.block(qxfgen::kIndex, q->index)};
  std::map<std::string, qxfgen::Bytes> files;
  for (int k = 0; k < 7; ++k) {
    // A kind whose block lookup gives null adds neither file, so the job folder must not hold them
    // either.
    if (!blocks[k]) continue;
    // The .dat file is the raw block payload; a .tbl file is added only where the case names a
    // table, so bitonal cases, with a null csc1 name, expect csc1.dat without csc1.tbl.
    files[std::string(kKinds[k]) + ".dat"] = blocks[k]->payload;
    if (names[k]) files[std::string(kKinds[k]) + ".tbl"] = table_of(blocks[k]->payload, names[k]);
  }
  return files;
}

class TableFiles : public testenv::JobPreparation {
 protected:
  // Checks that the folder holds exactly the expected files, no more and no fewer, and that each
  // matches byte for byte; `what` labels every failure.
  void expect_files(const std::filesystem::path& folder, const std::map<std::string, qxfgen::Bytes>& expected,
                    const std::string& what) {
    std::vector<std::string> names;
    // Names come out of the map in sorted order, so this compares against the folder listing in
    // that order.
    for (const auto& [name, bytes] : expected) names.push_back(name);
    EXPECT_EQ(files_in(folder), names) << what;
    for (const auto& [name, bytes] : expected) EXPECT_TRUE(file_in(folder, name) == bytes) << what << ": " << name;
  }
  // A folder of the test's with earlier files in it.
  std::filesystem::path planted_folder() const { return dir.path() / "planted"; }
  // Writes a file with the given text into the planted folder, creating the folder first if
  // needed; stale files from earlier jobs are built this way.
  void plant(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(planted_folder());
    std::ofstream(planted_folder() / name, std::ios::binary) << text;
  }
  // Writes the files of a bitonal job on the LPR300's plain paper, method 2 at 600 dpi, into
  // the planted folder, as page preparation does.
  bool write_bitonal_job_files() {
    // The database must open with status Ok, or the quality lookup below has no image to work on.
    orlw::ParameterDatabase opened = orlw::open_parameter_database(qxfgen::kLPR300);
    EXPECT_EQ(opened.status, orlw::DatabaseStatus::Ok);
    void* image = opened.image.get();
    quix3FilterMediaByMask(image, kQuixMediaHidden, 1);
    orlw::BlockKey key;
    // Method 2 and flag 2; the flag must match the 2 passed to expected_files by the callers.
    key.quality = {2, 2};
    key.quality_value = quix3GetQualityValue(image, kPlain, 2, 2);
    // A zero quality value means the plain paper has no such quality, and the write would not
    // describe this job.
    EXPECT_NE(key.quality_value, 0);
    orlw::JobColours job;
    job.bitonal = true;
    // The folder is passed with a trailing slash, so file names are appended directly to it.
    return orlw::write_job_table_files(image, kPlain, key, wintext::from_utf8(planted_folder().string() + "/"), job);
  }
};

TEST_F(TableFiles, EachModelAndColourModeWritesItsTables) {
  const struct {
    int model, colour;
    std::optional<int> depth;
    uint16_t media;
    long selected_color, selected_mono, matching;
    TableNames names;
  } cases[] = {
      {qxfgen::kLPR200,
       testenv::kColour32,
       {},
       kPlain,
       0,
       1,
       0,
       {"h_srgb_per", "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR300,
       testenv::kColourPalette,
       {},
       kPhoto,
       0,
       1,
       1,
       {"h_srgb_col", "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR400,
       testenv::kColour32,
       {},
       kCoated,
       0,
       1,
       2,
       {"h_srgb_sat", "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR300,
       testenv::kColour32,
       {},
       kPlain,
       0,
       1,
       3,
       {"h_through", "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR400,
       testenv::kColourPalette,
       {},
       kPhoto,
       1,
       1,
       1,
       {"h_cad", "x_08", "x_cad", "x_cad", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR200,
       testenv::kGrey32,
       {},
       kPhoto,
       1,
       1,
       1,
       {"h_mono", "x_08", "x_mono", "x_std", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR400,
       testenv::kGreyPalette,
       {},
       kPlain,
       1,
       0,
       1,
       {"h_black", "x_08", "x_black", "x_black", "x_std", "x_std", "x_std"}},
      // Bitonal pages have no csc1 table; the bitonal column goes before the monochrome one.
      {qxfgen::kLPR300,
       testenv::kMonochrome,
       {},
       kCoated,
       1,
       1,
       1,
       {nullptr, "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}},
      {qxfgen::kLPR200,
       testenv::kMonochrome,
       {},
       kPlain,
       0,
       0,
       1,
       {nullptr, "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}},
      // A colour job on a bitonal page still has no csc1 table.
      {qxfgen::kLPR300,
       testenv::kMonochrome,
       4,
       kPhoto,
       1,
       1,
       1,
       {nullptr, "x_08", "x_cad", "x_cad", "x_std", "x_std", "x_std"}},
  };
  for (const auto& c : cases) {
    // Each case selects colour, mono and colour-matching settings for its model and media; the
    // expected csc1 name is what those settings must pick.
    plothost::PlotSetup setup = plot(c.colour, k600Dpi,
                                     {{L"QuixID", c.media},
                                      {L"Device_ID", c.model},
                                      {L"SelectedColor", c.selected_color},
                                      {L"SelectedMono", c.selected_mono},
                                      {L"ColorMatch", c.matching}});
    // Only the last case sets a depth (4), making a colour job on a bitonal page.
    setup.color_depth = c.depth;
    auto d = prepare(setup);
    std::string what = qxfgen::model_name(c.model) + " colour " + std::to_string(c.colour) + " media " +
                       std::to_string(c.media) + " csc2 " + c.names[2];
    ASSERT_EQ(d->job().valid, 1) << what;
    // The quality flag must come out as 2 in every case, because expected_files is always built
    // with flag 2; the method is taken from the job.
    ASSERT_EQ(d->job().key.quality.flag, 2) << what;
    expect_files(job_folder(*d),
                 expected_files(qxfgen::describe(c.model), c.media, d->job().key.quality.method, 2, c.names), what);
  }
}

TEST_F(TableFiles, FilesOfAnEarlierJobNeverStandInForThisJobs) {
  // The plain paper has no outgamma block here; links stand where two files go.
  qxfgen::Database db = qxfgen::describe(qxfgen::kLPR300);
  // Every quality of the plain paper gets outgamma index 0, which leaves the media without an
  // outgamma block.
  testenv::for_each_quality(*testenv::media_of(db, kPlain),
                            [](qxfgen::Mode&, qxfgen::Method&, qxfgen::Quality& q) { q.outgamma = 0; });
  install(qxfgen::kLPR300, db);
  // Every kind gets a stale .dat and .tbl, including files this job will not write, such as
  // outgamma's and csc1.tbl; the exact match after the write shows those are removed.
  for (const char* kind : kKinds) {
    plant(std::string(kind) + ".dat", "stale block");
    plant(std::string(kind) + ".tbl", "stale table");
  }
  const auto victim = dir.path() / "victim";
  std::ofstream(victim) << "keep";
  // Two planted files become links to the victim; writing through them would change the victim's
  // "keep" text.
  for (const char* name : {"csc2.dat", "index.tbl"}) {
    std::filesystem::remove(planted_folder() / name);
    std::filesystem::create_symlink(victim, planted_folder() / name);
  }

  ASSERT_TRUE(write_bitonal_job_files()) << "a missing block passes";
  expect_files(planted_folder(),
               expected_files(db, kPlain, 2, 2, {nullptr, "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}),
               "bitonal job after planted files");
  // csc2.dat must now be a regular file in the folder, not the link.
  EXPECT_FALSE(std::filesystem::is_symlink(planted_folder() / "csc2.dat"));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(TableFiles, FileOfAnEarlierJobThatCannotBeRemovedFailsTheFiles) {
  // A non-empty directory stands where ed.tbl would go, so it cannot be removed as a file.
  std::filesystem::create_directories(planted_folder() / "ed.tbl" / "inside");
  EXPECT_FALSE(write_bitonal_job_files());
  // Kinds are written in kKinds order, so csc1 through outgamma come before ed.
  EXPECT_TRUE(std::filesystem::exists(planted_folder() / "csc2.dat")) << "the kinds before it were written";
  // ed.dat is absent because the failure on ed.tbl stops the ed kind before its block file is
  // written.
  EXPECT_FALSE(std::filesystem::exists(planted_folder() / "ed.dat")) << "the kinds stop where the job failed";
}

TEST_F(TableFiles, EachJobWritesIntoAFreshFolderOfItsOwn) {
  // Two jobs under way at once: neither sees the other's files, and each folder is private.
  auto colour =
      prepare(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}, {L"SelectedColor", 0}, {L"ColorMatch", 0}}));
  auto bitonal = prepare(plot(testenv::kMonochrome, k600Dpi, {{L"QuixID", kPlain}}));
  ASSERT_EQ(colour->job().valid, 1);
  ASSERT_EQ(bitonal->job().valid, 1);
  ASSERT_NE(job_folder(*colour), job_folder(*bitonal));
  const qxfgen::Database db = qxfgen::describe(qxfgen::kLPR300);
  expect_files(job_folder(*colour),
               expected_files(db, kPlain, 2, 2, {"h_srgb_per", "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}),
               "colour job");
  expect_files(job_folder(*bitonal),
               expected_files(db, kPlain, 2, 2, {nullptr, "x_08", "x_std", "x_std", "x_std", "x_std", "x_std"}),
               "bitonal job");
  for (const RASTER_Driver* d : {colour.get(), bitonal.get()}) {
    struct stat st;
    // lstat, so a link in place of the folder would fail the directory check rather than be
    // followed.
    ASSERT_EQ(lstat(job_folder(*d).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Each job folder sits one level below a folder directly inside the temp folder.
    EXPECT_EQ(job_folder(*d).parent_path().parent_path(), temp_folder());
  }
  // A device that goes without page output takes its folder with it.
  const std::filesystem::path gone = job_folder(*colour);
  // Destroying the colour device removes its folder, while the bitonal device's folder stays.
  colour.reset();
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(job_folder(*bitonal)));
}

TEST_F(TableFiles, FileThatCannotBeWrittenWholeRefusesTheJobAndNothingStays) {
  // Files may grow to 4096 bytes only: the csc1 block and the larger tables are cut short.
  auto d = configured(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}, {L"SelectedColor", 0}}));
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
  // test process; the signal is set before the limit is lowered and restored after the limit is
  // raised again.
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit = {}, small = {};
  getrlimit(RLIMIT_FSIZE, &limit);
  small = limit;
  // Only the soft limit is lowered; the hard limit is kept, so setting the old limit back can
  // succeed.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  begin(*d);
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  // The job is refused as a failed table is, and keeps nothing.
  EXPECT_EQ(d->job().valid, 0);
  // Exactly one message box: the failure is reported once, with driver error 1.
  ASSERT_EQ(hoststub::message_boxes().size(), 1u);
  EXPECT_EQ(hoststub::message_boxes()[0].text, orlw::driver_error_message(1));
  EXPECT_EQ(hoststub::message_boxes()[0].caption, L"Printing failed.");
  EXPECT_TRUE(d->m_plotter_io->document_name().empty()) << "the document was not begun";
  std::vector<std::string> left;
  // Nothing of the refused job may remain under the temp folder; only jobs.lock is allowed to
  // stay.
  for (const auto& e : std::filesystem::recursive_directory_iterator(temp_folder()))
    if (e.path().filename() != "jobs.lock") left.push_back(e.path().lexically_relative(temp_folder()));
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(TableFiles, HintsReachTheRowsWithout16BitSamples) {
  qxfgen::Database db = qxfgen::describe(qxfgen::kLPR300);
  // Every quality of the plain paper gets the same hints, so whichever quality {2, 2} selects
  // carries them.
  testenv::for_each_quality(*testenv::media_of(db, kPlain), [](qxfgen::Mode&, qxfgen::Method&, qxfgen::Quality& q) {
    q.preproc_hint = 0x1F;
    q.csc1_hint = 0x07;
  });
  install(qxfgen::kLPR300, db);
  orlw::ParameterDatabase opened = orlw::open_parameter_database(qxfgen::kLPR300);
  ASSERT_EQ(opened.status, orlw::DatabaseStatus::Ok);
  const QualitySelector quality = {2, 2};
  orlw::EngineHints hints;
  EXPECT_TRUE(orlw::read_engine_hints(opened.image.get(), kPlain, quality, hints));
  // The expected values are the stored ones with their two lowest bits cleared: 0x1F becomes 0x1C
  // and 0x07 becomes 0x04.
  EXPECT_EQ(hints.preproc, 0x1Cu);
  EXPECT_EQ(hints.csc1, 0x04u);
  orlw::EngineHints untouched{0xAB, 0xCD};
  // For a media the database lacks, the read fails and leaves the caller's hints unchanged.
  EXPECT_FALSE(orlw::read_engine_hints(opened.image.get(), 0x7777, quality, untouched));
  EXPECT_EQ(untouched.preproc, 0xABu);
  EXPECT_EQ(untouched.csc1, 0xCDu);
}

}  // namespace
