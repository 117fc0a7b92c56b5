// The ways page output ends without a printed job: what the user sees, what the host is told,
// and that every way out closes the plotter output, the stream file and the Print Status
// window, frees the engine blocks (the sanitizer build checks the leaks) and releases the page.
#include <sys/resource.h>

#include <csignal>

#include "output_fixture.h"

using namespace outputtest;

namespace {

constexpr uint32_t kBlack = 0;

class PageFailure : public PageOutputTest {
 protected:
  // Each test begins with a fresh fixture holding a default job and one dot, so the page has a
  // printed row. Tests that loop call SetUp again for each case, which rebuilds the device and
  // drops what the previous case changed.
  void SetUp() override {
    PageOutputTest::SetUp();
    prepare(JobSpec{});
    dot(3, 3, kBlack);
  }
  // Exactly one message box must have been shown: an error icon, no owner window, and the given
  // text and caption.
  void expect_box(const std::wstring& text, const std::wstring& caption) const {
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, text);
    EXPECT_EQ(boxes()[0].caption, caption);
    EXPECT_EQ(boxes()[0].type, UINT(MB_ICONERROR));
    EXPECT_EQ(boxes()[0].owner, nullptr);
  }
  // Besides severity, code and the two texts, every thrown exception carries the raster workfile
  // stamp checked here.
  void expect_thrown(const HT_Exception& e, int severity, int code, const std::wstring& a, const std::wstring& b) {
    EXPECT_EQ(e.severity(), severity);
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.text_a(), a);
    EXPECT_EQ(e.text_b(), b);
    EXPECT_EQ(e.workfile(), L"$Workfile: raster $ $Revision: 37 $");
  }
  // Used where end_picture throws; even then nothing may reach the host and every resource must be
  // released.
  void end_picture_throws(int severity, int code, const std::wstring& a, const std::wstring& b) {
    expect_thrown(thrown_by([&] { device->end_picture(); }), severity, code, a, b);
    EXPECT_TRUE(sent().empty());
    expect_cleaned_up();
  }
  std::wstring driver_error() const {
    return L"A printer driver error has occurred. Perform the print job again. If the error occurs again, uninstall "
           L"the largoPRINT Printer Driver for LPR300, then install the printer driver again.";
  }
};

// With valid cleared, end_picture opens no output and shows no box, yet still frees the raster
// buffer and detaches the monitor.
TEST_F(PageFailure, AnInvalidJobOnlyReleasesThePage) {
  device->job().valid = 0;
  device->end_picture();
  EXPECT_EQ(io().open_calls(), 0);
  EXPECT_FALSE(device->m_raster_buffer.is_valid());
  EXPECT_EQ(device->job().monitor, nullptr);
  EXPECT_TRUE(boxes().empty());
}

// A cancel from 1 lands before any row, so neither the plotter output nor Zemo.dat is created.
TEST_F(PageFailure, ACancelBeforeTheRowsOpensNothing) {
  monitor.cancel_from = 1;
  device->end_picture();
  EXPECT_EQ(io().open_calls(), 0);
  EXPECT_FALSE(fs::exists(temp() / "Zemo.dat"));
  EXPECT_FALSE(device->m_raster_buffer.is_valid());
}

// With an error handler and a monitor attached, the failed open comes back as thrown error 104
// naming m_plotter_io, and no box is shown.
TEST_F(PageFailure, OutputThatDoesNotOpen) {
  hoststub::PlotterIoSetup setup;
  setup.open_fails = true;
  hoststub::set_plotter_io_setup(setup);
  device->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  device->job().monitor = &monitor;
  end_picture_throws(HT_Exception::kError, 104, L"RASTER_Driver::end_picture", L"m_plotter_io");
  EXPECT_TRUE(boxes().empty());
}

// A job state that the database (read again for the engine's hints) does not bear out.
TEST_F(PageFailure, DatabaseQueriesThatFail) {
  // Each row spoils one part of a freshly prepared job, then gives the exception and the box that
  // end_picture must produce.
  struct Row {
    const char* name;
    std::function<void(RASTER_Driver&)> spoil;
    int severity, code;
    std::wstring a, b;
    std::wstring box, caption;
  };
  const std::wstring self = L"RASTER_Driver::end_picture", failed = L"Printing failed.";
  const Row rows[] = {
      {"no database", [&](RASTER_Driver& d) { d.job().database_path = (dir.path() / "none.QXF").string(); },
       HT_Exception::kError, 104, self, L"m_plotter_io", driver_error(), failed},
      {"unknown media", [](RASTER_Driver& d) { d.job().media_id = 0x7777; }, HT_Exception::kError, 104, self,
       L"m_plotter_io", driver_error(), failed},
      {"no such priority mode",
       [](RASTER_Driver& d) {
         // Priority 4 is paired with media 0x0700, so the lookup fails on the mode rather than on
         // the media.
         d.job().media_id = 0x0700;
         d.job().priority = 4;
       },
       HT_Exception::kError, 104, self, L"m_plotter_io", driver_error(), failed},
      {"no quality value", [](RASTER_Driver& d) { d.job().key.quality_value = 0; }, HT_Exception::kSevere, 102, self,
       L"", driver_error(), failed},
      {"quality the media lacks", [](RASTER_Driver& d) { d.job().key.quality.flag = 8; }, HT_Exception::kWarning, 107,
       L"RASTER_Driver::begin_picture", L"", L"quix3PreprocHint error", L"Debug"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // SetUp runs again so that each row spoils a clean job; otherwise the spoils would pile up.
    SetUp();
    r.spoil(*device);
    end_picture_throws(r.severity, r.code, r.a, r.b);
    expect_box(r.box, r.caption);
  }
}

TEST_F(PageFailure, ColourTableMissingOrRefused) {
  for (const char* how : {"missing", "garbage", "empty"}) {
    SCOPED_TRACE(how);
    SetUp();
    const fs::path table = temp() / "csc1.tbl";
    // A missing csc1.tbl, 300 bytes of 0x5A or an empty file each give the same warning 107 and
    // the same box.
    if (std::string(how) == "missing") fs::remove(table);
    else write_file(table, std::string(how) == "empty" ? Bytes{} : Bytes(300, 0x5A));
    end_picture_throws(HT_Exception::kWarning, 107, L"RASTER_Driver::end_picture", L"");
    expect_box(L"hbc2_create_csc1 error", L"Debug");
  }
}

// A table that cannot be embedded whole fails the job at its start; nothing is sent.
TEST_F(PageFailure, EmbeddedTableMissingOrEmpty) {
  // Unlike the database cases, end_picture returns here; the failure shows only as the job-start
  // box and an empty send.
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    SetUp();
    if (missing) fs::remove(temp() / "outgamma.tbl");
    else write_file(temp() / "outgamma.tbl", {});
    device->end_picture();
    expect_box(L"ZEMOG_SendJobStart() error", L"Debug");
    EXPECT_TRUE(sent().empty());
    expect_cleaned_up();
  }
}

// Files cannot grow past a limit: the way a full disk looks to the writers.
class FileSizeLimit {
 public:
  // The current limit is saved, and SIGXFSZ is ignored so that a write past the limit fails
  // instead of killing the test process. Only the soft limit changes.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Puts back the saved limit and the previous SIGXFSZ handler.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(PageFailure, FullDiskAtTheJobStart) {
  // A 4096-byte cap is reached while the job start is being written, before any row.
  const FileSizeLimit full(4096);
  device->end_picture();
  expect_box(L"ZEMOG_SendJobStart() error", L"Debug");
  EXPECT_TRUE(sent().empty());
  expect_cleaned_up();
}

// Sizes of the stream and job files of the fixture's job, from a run without limits.
std::pair<uintmax_t, uintmax_t> file_sizes(PageOutputTest&, const fs::path& temp) {
  return {fs::file_size(temp / "Zemo.dat"), fs::file_size(temp / "MRTA.dat")};
}

TEST_F(PageFailure, FullDiskAmongTheRowsOrTheWrapping) {
  // Rows of noise make a long stream; a first run measures the files.
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; x += 2) dot(x, y, kBlack);
  device->end_picture();
  ASSERT_FALSE(sent().empty());
  const auto [stream, job] = file_sizes(*this, temp());
  ASSERT_GT(job, stream);

  struct Row {
    const char* name;
    uintmax_t limit;
    std::wstring box, file;
  };
  // For example, with a stream of 10000 bytes, a cap of 9960 stops Zemo.dat among the rows. A cap
  // of 10100 lets the stream finish but stops MRTA.dat, which is larger than the stream, during
  // wrapping.
  const Row rows[] = {{"rows", stream - 40, L"Zemo.dat write error", L"Zemo.dat"},
                      {"wrapping", stream + 100, L"wrap_job_with_mrta() error", L"MRTA.dat"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The base SetUp and prepare rebuild the fixture without PageFailure::SetUp's dot; the noise
    // is then drawn again.
    PageOutputTest::SetUp();
    prepare(JobSpec{});
    for (int y = 0; y < spec.height; ++y)
      for (int x = 0; x < spec.width; x += 2) dot(x, y, kBlack);
    // The limit is set only after drawing, so only end_picture's writes run into it.
    const FileSizeLimit full(r.limit);
    end_picture_throws(HT_Exception::kError, 110, L"RASTER_Driver::end_picture", r.file);
    expect_box(r.box, L"Debug");
  }
}

TEST_F(PageFailure, JobRecordThatCannotBeAllocated) {
  // The box shows that the failed allocation is the one for the job record.
  hoststub::fail_allocation(1);
  device->end_picture();
  expect_box(L"(AttrP)malloc() error", L"Debug");
  EXPECT_TRUE(sent().empty());
  expect_cleaned_up();
}

TEST_F(PageFailure, SettingsThatAreNoTableRowsStopTheJobBeforeTheOutputOpens) {
  // Each lambda sets one value that matches no table row. In every case the job stops with the
  // generic driver error before the output is opened, and the buffer is still freed.
  for (auto spoil : std::vector<std::function<void(RASTER_Driver&)>>{
           [](RASTER_Driver& d) { d.job().brightness_index = 5; }, [](RASTER_Driver& d) { d.m_config.m_dry_page = -1; },
           [](RASTER_Driver& d) { d.m_config.m_cut_speed = 99; },
           [](RASTER_Driver& d) { d.m_config.m_paper_head_edge = 2; }}) {
    SetUp();
    spoil(*device);
    device->end_picture();
    expect_box(driver_error(), L"Printing failed.");
    EXPECT_EQ(io().open_calls(), 0);
    EXPECT_FALSE(device->m_raster_buffer.is_valid());
  }
}

// A cancel among the rows leaves a complete stream file and sends nothing.
TEST_F(PageFailure, CancelDuringTheRows) {
  // A cancel from 4 falls among the rows. Zemo.dat is still closed complete and parses without
  // issues, MRTA.dat is never written and copy_count is zeroed.
  monitor.cancel_from = 4;
  device->end_picture();
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(device->job().copy_count, 0);
  expect_cleaned_up();
  const Bytes stream = read_file(temp() / "Zemo.dat");
  const jobinspect::ZemoStream z = jobinspect::parse_zemo(stream.data(), stream.size());
  EXPECT_TRUE(z.complete);
  EXPECT_TRUE(z.issues.empty());
  EXPECT_FALSE(fs::exists(temp() / "MRTA.dat"));
}

// After one short write the device tells the job monitor once and drops the rest of the job.
TEST_F(PageFailure, ShortWriteAtThePlotterOutput) {
  hoststub::PlotterIoSetup setup;
  setup.short_write_at = 5000;
  hoststub::set_plotter_io_setup(setup);
  device->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  device->job().monitor = &monitor;
  // Even with three copies asked for, exactly 5000 bytes go out before the job is dropped.
  device->job().copy_count = 3;
  device->end_picture();
  EXPECT_EQ(monitor.write_failures, 1);
  // The chunk size follows the job file's size, 65536 above 64 KiB and 4096 otherwise. With
  // 4096-byte chunks the short write at byte 5000 falls in the second call, so two calls are made;
  // with 65536-byte chunks one call is made.
  const uintmax_t chunk = fs::file_size(temp() / "MRTA.dat") > 65536 ? 65536 : 4096;
  EXPECT_EQ(io().write_calls(), chunk >= 5000 ? 1 : 2);
  EXPECT_EQ(sent().size(), 5000u);
  EXPECT_TRUE(boxes().empty());
  expect_cleaned_up();
}

}  // namespace
