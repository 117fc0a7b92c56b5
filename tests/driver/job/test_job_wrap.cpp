// Job wrapping and sending: the job record from the job's settings, the wrapped job file
// (checked by jobinspect), the send chunks and copies, and the Print Status window's bars.
#include <numeric>

#include "common/driver_tables.h"
#include "driver/job/wrap.h"
#include "output_fixture.h"
#include "win32/commctrl.h"

using namespace outputtest;

namespace {

// ---- The job record -----------------------------------------------------------------------

class JobRecord : public PageOutputTest {
 protected:
  MRTALib_Attr record() {
    MRTALib_Attr attr;
    EXPECT_EQ(MRTALib_Open(&attr), 0);
    orlw::fill_job_attributes(job, settings, attr);
    MRTALib_Close();
    return attr;
  }
  orlw::JobState job;
  orlw::JobHeaderSettings settings;
};

TEST_F(JobRecord, FieldsFromTheJobsSettings) {
  settings.model_index = 2;
  job.media_source_code = 3;
  job.media_flag = 0;
  job.media_codes[0] = 0x07, job.media_codes[1] = 0x0700;
  job.key.quality.method = 4;
  job.priority = 0;
  settings.dry_page = 1, settings.dry_scan = 2, settings.safty_lead = 0, settings.cut_speed = 1;
  settings.paper_head_edge = 1;
  const MRTALib_Attr a = record();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.job_0004_text)), "LPR400");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.owner_name)), "LPR400 owner");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.attr_2140_text)), "LPR400");
  EXPECT_EQ(a.text_selector, 3);
  EXPECT_EQ(a.attr_2158, 20);  // source 3 goes as 2 does
  EXPECT_EQ(a.attr_2217, 1);   // media flag clear
  EXPECT_EQ(a.attr_2029, 0x07);
  EXPECT_EQ(a.attr_2214, 0x0700);
  EXPECT_EQ(a.attr_2042, 3);   // method 4 goes as 3
  EXPECT_EQ(a.attr_2343, -1);  // no priority mode: absent
  // Items carry the tables' values, not the stored rows.
  EXPECT_EQ(a.item_1, int16_t(orlw::DryPageTable.row(1)->value));
  EXPECT_EQ(a.item_2, int16_t(orlw::DryScanTable.row(2)->value));
  EXPECT_EQ(a.item_3, int16_t(orlw::SaftyLeadTable.row(0)->value));
  EXPECT_EQ(a.item_9, int16_t(orlw::CutSpeedTable.row(1)->value));
  EXPECT_EQ(a.item_4, 18);
  EXPECT_EQ(a.item_7, -1);
  EXPECT_EQ(a.job_00f0, 1);
  EXPECT_EQ(a.job_0130_kind, 2);
  EXPECT_EQ(a.job_0130_count, 0);
  EXPECT_EQ(a.trailer_mode, 2);
  EXPECT_EQ(a.attr_275, 1);
  EXPECT_EQ(a.subattr_4011, orlw::kJobSubattr4011);
  EXPECT_EQ(a.date_mode, 1);
}

TEST_F(JobRecord, PriorityModesAndMethods) {
  const struct {
    uint32_t priority;
    int16_t code;
    uint16_t method;
    int16_t sent_method;
  } cases[] = {{0, -1, 1, 1}, {2, 3, 2, 2}, {4, 2, 4, 3}};
  for (const auto& c : cases) {
    job.priority = c.priority;
    job.key.quality.method = c.method;
    const MRTALib_Attr a = record();
    EXPECT_EQ(a.attr_2343, c.code) << c.priority;
    EXPECT_EQ(a.attr_2042, c.sent_method) << c.method;
  }
}

TEST_F(JobRecord, SourcesAndMediaFlag) {
  const int expected[] = {201, 101, 20, 20, -1};
  for (int source = 0; source < 5; ++source) {
    job.media_source_code = source;
    job.media_flag = source % 2;
    const MRTALib_Attr a = record();
    EXPECT_EQ(a.attr_2158, expected[source]) << source;
    EXPECT_EQ(a.attr_2217, source % 2 ? 2 : 1);
  }
}

TEST_F(JobRecord, IdentificationBlockCarriesTheComputerNameTwice) {
  hoststub::set_computer_name(L"Zeichenbüro-Nord-2");  // 18 characters: cut to 15
  const MRTALib_Attr a = record();
  EXPECT_TRUE(std::equal(orlw::kIdentConstant, orlw::kIdentConstant + 16, a.ident_block));
  EXPECT_TRUE(std::all_of(a.ident_block + 16, a.ident_block + 32, [](uint8_t b) { return b == 0; }));
  const uint8_t name[16] = {'Z', 'e', 'i', 'c', 'h', 'e', 'n', 'b', 0xFC, 'r', 'o', '-', 'N', 'o', 'r', 0};
  EXPECT_TRUE(std::equal(name, name + 16, a.ident_block + 32));
  EXPECT_TRUE(std::equal(name, name + 16, a.ident_block + 48));
  EXPECT_EQ(a.ident_flag, 1);
}

// ---- Wrapping ------------------------------------------------------------------------------

class Wrapping : public PageOutputTest {
 protected:
  MRTALib_Attr record() {
    MRTALib_Attr attr;
    EXPECT_EQ(MRTALib_Open(&attr), 0);
    orlw::JobState job;
    job.priority = 2;
    orlw::fill_job_attributes(job, orlw::JobHeaderSettings{}, attr);
    return attr;
  }
  fs::path stream() const { return dir.path() / "Zemo.dat"; }
  fs::path job() const { return dir.path() / "MRTA.dat"; }
};

// Data packets are cut from parts of the read size; the last one says so even when the
// stream is an exact multiple of that size.
TEST_F(Wrapping, SizesAndTheLastPacket) {
  for (size_t size : {size_t(1), size_t(65534), size_t(65535), orlw::kStreamReadPart, 2 * orlw::kStreamReadPart,
                      2 * orlw::kStreamReadPart + 17}) {
    SCOPED_TRACE(size);
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t(7));
    write_file(stream(), bytes);
    const MRTALib_Attr attr = record();
    ASSERT_EQ(orlw::wrap_job_with_mrta(&attr, stream().c_str(), job().c_str()), 0);
    const Bytes wrapped = read_file(job());
    const size_t packets = (size + 65533) / 65534;
    EXPECT_EQ(wrapped.size(), 664 + size + 21 * packets + 87);
    const jobinspect::JobFile parsed = jobinspect::parse_job_file(wrapped.data(), wrapped.size());
    EXPECT_TRUE(parsed.complete);
    EXPECT_TRUE(parsed.issues.empty());
    EXPECT_EQ(parsed.data_packets, packets);
    EXPECT_EQ(parsed.stream, bytes);
    ASSERT_TRUE(parsed.header.date);  // the platform's clock: Tuesday 29 February 2000
    EXPECT_EQ(parsed.header.date->year, 2000u);
    EXPECT_EQ(parsed.header.date->day, 29u);
    EXPECT_EQ(parsed.header.date->weekday, 2u);
    // The last data packet's head, just before the 87-byte trailer.
    const size_t last = wrapped.size() - 87 - (21 + (size - (packets - 1) * 65534));
    EXPECT_EQ(wrapped[last + 3], 0x00);
    if (packets > 1) {
      EXPECT_EQ(wrapped[last - 65555 + 3], 0x02);
    }
  }
}

TEST_F(Wrapping, FailuresSayWhyAndLeaveTheLibraryClosed) {
  write_file(stream(), Bytes(100, 1));
  {
    const MRTALib_Attr attr = record();
    testing::internal::CaptureStderr();
    EXPECT_EQ(orlw::wrap_job_with_mrta(&attr, (dir.path() / "none").c_str(), job().c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR!: Can't open the file \"" + (dir.path() / "none").string() + "\".\n");
    unsigned size = 0;
    EXPECT_EQ(MRTALib_CreateHeader(&attr, nullptr, &size), 101);  // closed
  }
  {
    const MRTALib_Attr attr = record();
    testing::internal::CaptureStderr();
    const fs::path nowhere = dir.path() / "no-folder" / "MRTA.dat";
    EXPECT_EQ(orlw::wrap_job_with_mrta(&attr, stream().c_str(), nowhere.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR!: Can't open the file \"" + nowhere.string() + "\".\n");
  }
  {
    MRTALib_Attr attr = record();
    attr.trailer_mode = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(orlw::wrap_job_with_mrta(&attr, stream().c_str(), job().c_str()), 1005);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR!: MRTALib_CreateHeader failed. code = 1005.\n");
  }
  {
    const MRTALib_Attr attr = record();
    MRTALib_Close();
    testing::internal::CaptureStderr();
    EXPECT_EQ(orlw::wrap_job_with_mrta(&attr, stream().c_str(), job().c_str()), 101);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR!: MRTALib_CreateHeader failed. code = 101.\n");
  }
  // A job file that cannot take the packets: the header and a small stream meet the full
  // disk at the close, a stream of several parts with its first part of packets.
  for (size_t size : {size_t(100), 2 * orlw::kStreamReadPart + 17}) {
    SCOPED_TRACE(size);
    write_file(stream(), Bytes(size, 3));
    const MRTALib_Attr attr = record();
    testing::internal::CaptureStderr();
    EXPECT_EQ(orlw::wrap_job_with_mrta(&attr, stream().c_str(), "/dev/full"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR!: Can't write the file \"/dev/full\".\n");
    unsigned header = 0;
    EXPECT_EQ(MRTALib_CreateHeader(&attr, nullptr, &header), 101);  // closed
  }
  {
    // A link where the job file goes is not followed.
    const MRTALib_Attr attr = record();
    const fs::path target = dir.path() / "elsewhere";
    fs::remove(job());
    fs::create_symlink(target, job());
    testing::internal::CaptureStderr();
    EXPECT_EQ(orlw::wrap_job_with_mrta(&attr, stream().c_str(), job().c_str()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(target));
  }
}

// ---- Sending ---------------------------------------------------------------------------------

class Sending : public PageOutputTest {
 protected:
  void SetUp() override {
    PageOutputTest::SetUp();
    device->job().monitor = &monitor;
    ASSERT_TRUE(io().open_output());
  }
  // Sends a file through the device's output as page output does.
  bool send(const fs::path& path, int copies) {
    device->job().copy_count = copies;
    return orlw::send_job_file(device->job(), path.c_str(),
                               [&](const void* b, int n) { return device->write_output(b, n); });
  }
  bool send(size_t size, int copies) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    write_file(dir.path() / "job", bytes);
    file = bytes;
    return send(dir.path() / "job", copies);
  }
  Bytes copies_of(int n) const {
    Bytes all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), file.begin(), file.end());
    return all;
  }
  Bytes file;
};

TEST_F(Sending, ChunksAndCopies) {
  struct Row {
    size_t size;
    int copies;
    int writes;
  };
  const Row rows[] = {
      {65536, 1, 16},  // 16 chunks of 4096
      {65537, 1, 2},   // 65536 and 1
      {8192, 1, 2},    // two chunks, no remainder
      {3 * 65536 + 100, 3, 12},
      {100, 0, 0},
      {100, -2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.size << " x " << r.copies);
    SetUp();
    EXPECT_TRUE(send(r.size, r.copies));
    EXPECT_EQ(io().write_calls(), r.writes);
    EXPECT_EQ(sent(), copies_of(std::max(r.copies, 0)));
  }
}

TEST_F(Sending, ACancelIsNoticedAfterTheCopyUnderWay) {
  monitor.cancel_from = 1;
  EXPECT_TRUE(send(70000, 3));
  EXPECT_EQ(sent(), copies_of(1));
  EXPECT_EQ(monitor.cancel_queries, 1);
}

// The job file cut short while it is sent (here while its first chunk goes out, well beyond
// what is read ahead): every chunk that could be read whole is sent, then the send fails.
TEST_F(Sending, AJobFileCutShortSendsItsWholeChunksAndFails) {
  const size_t size = (size_t(8) << 20) + 100;
  const struct {
    size_t cut_to, sent_bytes;
  } cases[] = {{(size_t(4) << 20) + 100, size_t(4) << 20}, {size_t(8) << 20, size_t(8) << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut_to);
    SetUp();
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 13 + i / 65536);
    const fs::path path = dir.path() / "job";
    write_file(path, bytes);
    device->job().copy_count = 2;
    bool cut = false;
    const bool sent_whole = orlw::send_job_file(device->job(), path.c_str(), [&](const void* b, int n) {
      if (!cut) fs::resize_file(path, c.cut_to), cut = true;
      return device->write_output(b, n);
    });
    EXPECT_FALSE(sent_whole);
    EXPECT_EQ(io().write_calls(), int(c.sent_bytes / 65536));
    EXPECT_TRUE(sent() == Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.sent_bytes)));
  }
}

TEST_F(Sending, AJobFileThatIsNotThere) {
  EXPECT_FALSE(send(dir.path() / "none", 1));
  EXPECT_TRUE(sent().empty());
}

// ---- The Print Status window -----------------------------------------------------------------

class PrintStatus : public PageOutputTest {};

// The bar positions and ranges as the window model saw them, by bar in creation order.
struct BarLog {
  std::vector<HWND> bars;
  std::map<HWND, std::vector<winmodel::Event>> events;
};
BarLog bar_log(const std::vector<winmodel::Event>& seen) {
  BarLog log;
  for (const winmodel::Event& e : seen) {
    if (e.op == winmodel::Op::Create && e.class_name == L"msctls_progress32") log.bars.push_back(e.window);
    if (e.op == winmodel::Op::Progress) log.events[e.window].push_back(e);
  }
  return log;
}

TEST_F(PrintStatus, BarsFollowTheRowsAndTheChunksSent) {
  JobSpec job;
  job.copies = 2;
  prepare(job);
  dot(1, 1, 0);
  std::vector<winmodel::Event> seen;
  afx_stub::set_window_sink([&](const winmodel::Event& e) { seen.push_back(e); });
  device->end_picture();
  afx_stub::set_window_sink(nullptr);
  ASSERT_FALSE(sent().empty());
  const BarLog log = bar_log(seen);
  ASSERT_EQ(log.bars.size(), 3u);
  const size_t length = fs::file_size(temp() / "MRTA.dat");
  const long chunk = length > 65536 ? 65536 : 4096;
  const long whole = long(length) / chunk;

  // Image Processing: range of the buffer height, one step per raster row.
  const auto& image = log.events.at(log.bars[0]);
  EXPECT_EQ(image.front().c, job.height + 2);  // the range set at creation
  EXPECT_EQ(long(image.size()) - 1, job.height + 3);
  // Print Pages: (whole + 1) x copies, one step per chunk and one per copy.
  const auto& pages = log.events.at(log.bars[1]);
  EXPECT_EQ(pages.back().c, (whole + 1) * 2);
  EXPECT_EQ(pages.back().a, (whole + 1) * 2);
  // Current Page: whole + 1 for each copy.
  const auto& current = log.events.at(log.bars[2]);
  EXPECT_EQ(current.back().c, whole + 1);
  EXPECT_EQ(current.back().a, whole + 1);

  // The window: the resource library's template 112, topmost, the build's texts.
  bool topmost = false, titled = false;
  for (const winmodel::Event& e : afx_stub::window_events()) {
    if (e.op == winmodel::Op::Move && e.insert_after == HWND_TOPMOST &&
        e.flags == (SWP_NOSIZE | SWP_NOMOVE | SWP_NOSENDCHANGING))
      topmost = true;
    if (e.op == winmodel::Op::Text && e.text == L"Orlenza Print Status") titled = true;
  }
  EXPECT_TRUE(topmost);
  EXPECT_TRUE(titled);
  EXPECT_TRUE(afx_stub::top_level_windows().empty());
}

TEST_F(PrintStatus, AJobGoesOnWithoutTheWindow) {
  prepare(JobSpec{});
  afx_stub::fail_window_creation(L"#32770");
  dot(1, 1, 0);
  device->end_picture();
  EXPECT_TRUE(inspect().ok());
  EXPECT_TRUE(afx_stub::problems().empty());
}

// ---- Copies ---------------------------------------------------------------------------------

TEST_F(PageOutputTest, CopiesOfAJobAndOfAPlotToAFile) {
  struct Row {
    const wchar_t* plot_file;
    int copies;
    unsigned sent_copies;
  };
  const Row rows[] = {
      {nullptr, 3, 3}, {L"C:\\plots\\plan.plt", 3, 1}, {L"C:\\plots\\", 3, 3}, {nullptr, 0, 0}, {nullptr, -1, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.plot_file ? wintext::to_utf8(r.plot_file) : "device") << " " << r.copies);
    SetUp();
    prepare(JobSpec{}, {}, r.plot_file);
    device->job().copy_count = r.copies;
    dot(2, 2, 0);
    device->end_picture();
    if (!r.sent_copies) {
      EXPECT_TRUE(sent().empty());
      continue;
    }
    const jobinspect::Inspection in = inspect();
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.job.copies, r.sent_copies);
  }
}

}  // namespace
