/*
 * Tests the basic host objects: allocation through a host allocator that can be made to return
 * null, reference counting in HT_Smart_Pointer, wide-string formatting in HT_String, and the
 * severity, code, texts and trail that HT_Exception subclasses carry. Tracked counts its own
 * destructions through a shared int, so each test can see when objects die.
 */
#include <gtest/gtest.h>

#include "heidi/ht_exception.h"
#include "heidi/ht_object.h"
#include "heidi/ht_string.h"
#include "testing/hoststub.h"

namespace {

struct Tracked : HT_Counted {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  ~Tracked() override { ++*deaths; }
  int* deaths;
};

class Objects : public ::testing::Test {
 protected:
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }
};

TEST_F(Objects, HostAllocatorAnswersNullWithoutConstructing) {
  int deaths = 0;
  // The second allocation fails, so its new yields null and nothing is constructed; only the first
  // and third are ever destroyed, which gives deaths == 2.
  hoststub::fail_allocation(2);
  Tracked* first = new Tracked(&deaths);
  Tracked* second = new Tracked(&deaths);
  Tracked* third = new Tracked(&deaths);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  delete first;
  delete third;
  EXPECT_EQ(deaths, 2);

  // With the second argument true the failure persists, so both later allocations are null.
  hoststub::fail_allocation(1, true);
  EXPECT_EQ(new Tracked(&deaths), nullptr);
  EXPECT_EQ(new Tracked(&deaths), nullptr);
}

TEST_F(Objects, SmartPointerCountsAndDeletesAtZero) {
  int deaths = 0;
  {
    HT_Smart_Pointer<Tracked> a(new Tracked(&deaths));
    EXPECT_EQ(a->ref_count(), 1);
    {
      HT_Smart_Pointer<Tracked> b = a;
      EXPECT_EQ(a->ref_count(), 2);
      // A move leaves the count at 2 and nulls the source, while a copy raises the count.
      HT_Smart_Pointer<Tracked> c(std::move(b));
      EXPECT_EQ(a->ref_count(), 2);
      EXPECT_TRUE(b.is_null());
    }
    EXPECT_EQ(a->ref_count(), 1);
    a = a;  // self-assignment keeps the object
    EXPECT_EQ(deaths, 0);
    a.reset(new Tracked(&deaths));  // replacing releases the old object
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 2);
}

TEST_F(Objects, StringFormatsWideArguments) {
  HT_String s;
  s.Format(L"%ls%ls %d", L"ab", L"cd", 42);
  EXPECT_EQ(s.str(), L"abcd 42");
  std::wstring long_text(5000, L'x');
  // 5000 characters plus '!' give 5001, so the result is not cut to a small fixed buffer.
  s.Format(L"%ls!", long_text.c_str());
  EXPECT_EQ(s.length(), 5001u);
  HT_String null_text(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(null_text.empty());
}

TEST_F(Objects, ExceptionsCarryTheirValuesAndTrail) {
  try {
    throw HT_Severe_Error(nullptr, 102, L"A", L"B", L"$Workfile: x $");
  } catch (const HT_Exception& e) {
    // A severe error reports severity 4, an error 2 and a warning 1.
    EXPECT_EQ(e.severity(), 4);
    EXPECT_EQ(e.code(), 102);
    EXPECT_EQ(e.text_a(), L"A");
    EXPECT_EQ(e.text_b(), L"B");
    EXPECT_EQ(e.workfile(), L"$Workfile: x $");
    EXPECT_TRUE(e.code_text().empty());  // no resource library: no text, no failure
  }
  HT_Warning w(nullptr, 107, nullptr, nullptr, nullptr);
  w.add_to_trail(L"step");
  EXPECT_EQ(w.severity(), 1);
  EXPECT_EQ(w.trail_size(), 1);
  EXPECT_EQ(HT_Error(nullptr, 100, L"", L"", L"").severity(), 2);
}

}  // namespace
