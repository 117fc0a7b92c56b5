// Container header, directory lookup and pass-through of tables that are not csc2 records.
#include <gtest/gtest.h>

#include <cstring>

#include "colour/colour.h"
#include "common/byte_reader.h"
#include "tools/tablegen/table_writer.h"

using tablegen::Bytes;

namespace {

// Runs both calls; answers the table, or nullopt-like failure flag.
struct Extracted {
  int first = 0, second = 0;
  uint32_t size = 0;
  Bytes bytes;
};

Extracted extract(Bytes container, const char* name) {
  Extracted e;
  ctab_buffer in{uint32_t(container.size()), container.data()};
  // 0xDEADBEEF is a sentinel: with null bytes the first call only reports a size, and a failure
  // must leave out.size as it was.
  ctab_buffer out{0xDEADBEEF, nullptr};
  e.first = hbc2_extract_table(&in, &out, name);
  if (!e.first) {
    EXPECT_EQ(out.size, 0xDEADBEEFu) << "a failed call leaves out->size alone";
    return e;
  }
  e.size = out.size;
  // The second call gets exactly the answered size.
  e.bytes.assign(out.size, 0xAA);
  out.bytes = e.bytes.data();
  e.second = hbc2_extract_table(&in, &out, name);
  return e;
}

// Two entries: "h_cad" with 4 bytes, "x_std" with 3.
Bytes two_tables() { return tablegen::write_container({{"h_cad", {1, 2, 3, 4}}, {"x_std", {9, 8, 7}}}); }

}  // namespace

TEST(CtabContainer, NullAndEmptyArgumentsFail) {
  Bytes c = two_tables();
  ctab_buffer in{uint32_t(c.size()), c.data()};
  ctab_buffer out{0, nullptr};
  // A size of zero with bytes, and a size without bytes, are both rejected.
  ctab_buffer empty{0, c.data()}, nobytes{uint32_t(c.size()), nullptr};
  EXPECT_EQ(hbc2_extract_table(nullptr, &out, "h_cad"), 0);
  EXPECT_EQ(hbc2_extract_table(&empty, &out, "h_cad"), 0);
  EXPECT_EQ(hbc2_extract_table(&nobytes, &out, "h_cad"), 0);
  EXPECT_EQ(hbc2_extract_table(&in, nullptr, "h_cad"), 0);
  EXPECT_EQ(hbc2_extract_table(&in, &out, nullptr), 0);
  EXPECT_EQ(hbc2_extract_table(&in, &out, "h_cad"), 1);
}

TEST(CtabContainer, HeaderChecks) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    bool ok;
  };
  // Magic bytes sit at 0 and 7, version characters at 10 and 11, last character from '0' to 'z';
  // byte 31 is checked too.
  const Case cases[] = {
      {"valid", 0, 'C', true},
      {"first magic", 0, 'X', false},
      {"second magic", 7, '3', false},
      {"version below 0030", 10, '2', false},
      {"version above 003z", 11, '{', false},
      {"version 0030", 11, '0', true},
      {"version 003z", 11, 'z', true},
      {"byte 31", 31, 0x1B, false},
  };
  for (const Case& k : cases) {
    Bytes c = two_tables();
    c[k.at] = k.value;
    EXPECT_EQ(extract(c, "x_std").first, k.ok ? 1 : 0) << k.what;
  }
}

TEST(CtabContainer, ShortContainersFailWithoutReadingPastTheirEnd) {
  // The entry count lies at bytes 32..33: containers of 31 to 39 bytes must fail without
  // reading it from beyond their end (run under the address sanitizer).
  const Bytes full = tablegen::write_container({});
  // An empty container is a 40-byte header whose entry count at 32..33 is zero.
  ASSERT_EQ(full.size(), 40u);
  EXPECT_EQ(extract(full, "h_cad").first, 0) << "no entries: not found";
  for (size_t n : {31, 32, 33, 39}) {
    Bytes c(full.begin(), full.begin() + n);
    c.shrink_to_fit();
    EXPECT_EQ(extract(c, "h_cad").first, 0) << n;
  }
}

TEST(CtabContainer, DirectoryLargerThanContainerFails) {
  Bytes c = tablegen::write_container({{"h_cad", Bytes(40, 1)}, {"x_std", {9, 8, 7}}});
  ASSERT_EQ(c.size(), 163u);
  // The header is 40 bytes and each directory entry 40 more, so three entries need 160 bytes of
  // the 163 (40 + 80 + 40 + 3 table bytes).
  orlw::store_u16be(&c[32], 3);  // 160 bytes of header and directory in 163: fits
  EXPECT_EQ(extract(c, "x_std").first, 1);
  orlw::store_u16be(&c[32], 4);  // 200 bytes: does not
  EXPECT_EQ(extract(c, "x_std").first, 0);
}

TEST(CtabContainer, LookupFindsTheFirstMatchOverThirtyOneCharacters) {
  const std::string long_a = std::string(31, 'n') + "A";
  const std::string long_b = std::string(31, 'n') + "B";
  // Two entries named "dup" check that lookup stops at the first in directory order.
  Bytes c = tablegen::write_container({{"dup", {1}}, {"dup", {2, 2}}, {long_a, {3, 3, 3}}, {"Case", {4}}});
  Extracted e = extract(c, "dup");
  EXPECT_EQ(e.bytes, (Bytes{1}));
  e = extract(c, long_b.c_str());
  // long_a and long_b differ only in character 32, so comparison stops after 31 characters.
  EXPECT_EQ(e.bytes, (Bytes{3, 3, 3})) << "names agreeing in 31 characters match";
  EXPECT_EQ(extract(c, "case").first, 0) << "case-sensitive";
  EXPECT_EQ(extract(c, "du").first, 0);
  EXPECT_EQ(extract(c, "missing").first, 0);
}

TEST(CtabContainer, TablesThatAreNotCsc2ComeBackAsStored) {
  const Bytes csc1 = tablegen::write_csc1(tablegen::csc1_identity(3, 3));
  const Bytes shorty = {'c', 's', 'c'};
  Bytes c = tablegen::write_container({{"h_srgb_per", csc1}, {"tiny", shorty}, {"none", {}}});
  Extracted e = extract(c, "h_srgb_per");
  EXPECT_EQ(e.second, 1);
  EXPECT_EQ(e.bytes, csc1);
  EXPECT_EQ(extract(c, "tiny").bytes, shorty);
  e = extract(c, "none");
  EXPECT_EQ(e.first, 1);
  EXPECT_EQ(e.size, 0u);
  EXPECT_EQ(e.second, 1);
}

TEST(CtabContainer, OutputSmallerThanStoredTableFails) {
  Bytes c = two_tables();
  ctab_buffer in{uint32_t(c.size()), c.data()};
  uint8_t small[3] = {0, 0, 0};
  ctab_buffer out{3, small};
  EXPECT_EQ(hbc2_extract_table(&in, &out, "h_cad"), 0);
  // The failing call leaves the caller's size unchanged.
  EXPECT_EQ(out.size, 3u);
}

TEST(CtabContainer, EntryBeyondTheContainerFails) {
  struct Case {
    uint32_t offset, size;
    bool ok;
  };
  Bytes base = two_tables();
  const uint32_t n = uint32_t(base.size());
  // An entry fits when offset + size is at most n: n - 3 + 3 ends exactly at the end, n + 0 is
  // empty at the end, and n + 1 starts past it.
  const Case cases[] = {
      {n - 3, 3, true},        {n - 3, 4, false},          {n, 0, true},
      {n + 1, 0, false},       {0xFFFFFFF0u, 0x20, false},  // offset + size wraps in 32 bits
      {8, 0xFFFFFFFCu, false},
  };
  for (const Case& k : cases) {
    Bytes c = base;
    // Within a directory entry the offset is at +32 and the size at +36, both big-endian.
    orlw::store_u32be(&c[tablegen::container_entry_at(1) + 32], k.offset);
    orlw::store_u32be(&c[tablegen::container_entry_at(1) + 36], k.size);
    EXPECT_EQ(extract(c, "x_std").first, k.ok ? 1 : 0) << k.offset << "+" << k.size;
  }
}
