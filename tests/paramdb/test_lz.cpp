// Compressed blocks: the decoder's token forms and the generator's encoder against it.
#include "paramdb/quix_internal.h"
#include "tools/qxfgen/lz_encode.h"
#include "tools/qxfgen/qxfgen.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// Decodes n bytes from a stream followed by the one zero byte the extractor appends.
bool decode(Bytes stream, size_t n, Bytes& out, uint8_t fill = 0xEE) {
  // The appended zero copies the byte the extractor puts after every stream, so these cases see
  // the same tail the decoder sees in use; the test that passes no pad byte checks that the
  // decoder needs none once it has written n bytes.
  stream.push_back(0);
  // Filling with a non-zero byte (0xEE by default) lets a case tell the bytes the decoder wrote
  // from the bytes it left alone; the early-end case expects zeros, so the decoder writes those
  // zeros itself.
  out.assign(n, fill);
  return quix::lz_decode(stream.data(), stream.size(), out.data(), n);
}

}  // namespace

TEST(LzDecode, WorkedExamples) {
  struct Case {
    const char* what;
    Bytes stream;
    size_t n;
    Bytes want;
  };
  // The first two cases share one stream: with n 11 the literal plus the 10 matched bytes fill the
  // output exactly, and with n 5 the match is cut after four copied bytes and decoding still
  // succeeds.
  const Case cases[] = {
      {"literal, then a length-10 match at distance 1", {0xF5, 0x00, 0x41, 0x01, 0x01, 0x00}, 11, Bytes(11, 0x41)},
      {"a match longer than what is left stops at the end", {0xF5, 0x00, 0x41, 0x01, 0x01, 0x00}, 5, Bytes(5, 0x41)},
      {"an early end token leaves zeros", {0x01, 0x00, 0x41, 0x00}, 4, {0x41, 0, 0, 0}},
      {"0 0 with one byte left reads as a match", {0x01, 0x00, 0x41, 0x01}, 2, {0x41, 0x41}},
  };
  for (const Case& c : cases) {
    Bytes out;
    // Each case must both succeed and give exactly want; streaming c.what names the failing case.
    EXPECT_TRUE(decode(c.stream, c.n, out)) << c.what;
    EXPECT_EQ(out, c.want) << c.what;
  }
}

TEST(LzDecode, StopsAtTheSizeWithoutReadingTheEndToken) {
  // No end token and no pad byte: a decoder that read on would fail.
  const uint8_t stream[] = {0xF5, 0x00, 0x41, 0x01, 0x01};
  Bytes out(11);
  // sizeof stream hands over exactly five bytes, so success shows the decoder stopped as soon as
  // 11 bytes were written, without reading further.
  EXPECT_TRUE(quix::lz_decode(stream, sizeof stream, out.data(), out.size()));
  EXPECT_EQ(out, Bytes(11, 0x41));
}

TEST(LzDecode, RefusesCorruptStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    size_t n;
  };
  // Every stream here is malformed in one way, and decode must return false for each of them,
  // whether the back-reference falls before or past the output, the distance is 0, or the input
  // runs out mid-token.
  const Case cases[] = {
      {"distance before the start of the output", {0x02, 0x00, 0x05}, 4},
      {"distance 0", {0x05, 0x00, 0x41, 0x00}, 4},
      {"stream ends inside a token", {0xF5, 0x00, 0x41}, 11},
      {"stream ends among its literals", {0xFF, 0xFF, 0x41}, 40},
      {"far short match past the output", {0x04, 0x00, 0x41, 0x00}, 4},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_FALSE(decode(c.stream, c.n, out)) << c.what;
  }
}

TEST(LzEncode, TokensAtEveryDistanceAndLengthBoundary) {
  // The fixed seed gives the same 9000 bytes on every run, so a failure reproduces; 9000 is larger
  // than the largest distance 8447, so every match starts inside the literal prefix.
  std::mt19937 rng(3);
  Bytes want(9000);
  for (auto& b : want) b = uint8_t(rng());
  qxfgen::LzWriter w;
  for (uint8_t b : want) w.literal(b);
  int tokens = 0;
  // The distances and lengths sit on both sides of the format's limits (2303/2304, 4351/4352);
  // fits skips pairs the format cannot carry, such as length 2 at distance 2304, which the next
  // test shows match refusing.
  for (size_t d : {1, 2, 255, 256, 2303, 2304, 4351, 4352, 8447})
    for (size_t len : {2, 3, 5, 6, 8, 9, 10, 264}) {
      if (!qxfgen::LzWriter::fits(len, d)) continue;
      ASSERT_TRUE(w.match(len, d));
      // Copying one byte at a time makes a match longer than its distance read bytes it has just
      // appended: length 264 at distance 1 repeats one byte 264 times, and the decoder must do the
      // same.
      for (size_t k = 0; k < len; ++k) want.push_back(want[want.size() - d]);
      // A literal tag after each match keeps consecutive matches apart; at most 72 pairs are
      // tried, so the uint8_t tags never wrap.
      const uint8_t tag = uint8_t(tokens++);
      w.literal(tag);
      want.push_back(tag);
    }
  w.end();
  // More than 50 accepted pairs means fits did not skip so many that the boundaries went untested.
  EXPECT_GT(tokens, 50);
  Bytes out;
  ASSERT_TRUE(decode(w.bytes(), want.size(), out));
  EXPECT_EQ(out, want);
}

TEST(LzEncode, RefusesTokensTheFormatCannotCarry) {
  struct Case {
    size_t len, d;
  };
  // Each pair lies just past a limit: a distance one too far for its length, length 265, length 1,
  // or distance 0. A refused match must also write no bytes.
  for (Case c : {Case{2, 2304}, Case{5, 4352}, Case{6, 8448}, Case{265, 1}, Case{1, 1}, Case{3, 0}}) {
    qxfgen::LzWriter w;
    EXPECT_FALSE(w.match(c.len, c.d)) << c.len << " at " << c.d;
    EXPECT_TRUE(w.bytes().empty());
  }
}

TEST(LzEncode, RoundTripsAnyData) {
  std::mt19937 rng(11);
  std::vector<Bytes> inputs;
  Bytes random(20000);
  for (auto& b : random) b = uint8_t(rng());
  inputs.push_back(random);
  inputs.push_back(Bytes(5000, 0));
  inputs.push_back(Bytes{0x41});
  inputs.push_back(Bytes{0x41, 0x00});
  inputs.push_back(Bytes{0x41, 0x00, 0x00});
  Bytes repetitive;
  // Where i % 97 is below 50 the byte is i % 7, and otherwise it is (i * 13) % 251; for example i
  // 3 gives 3 and i 60 gives 780 % 251 = 27. The short cycles give the encoder matches to find.
  for (int i = 0; i < 30000; ++i) repetitive.push_back(uint8_t((i % 97) < 50 ? i % 7 : (i * 13) % 251));
  inputs.push_back(repetitive);
  Bytes long_runs;
  // Forty runs, each 1 to 600 copies of one of three values, produce long matches at distance 1 as
  // well as matches between runs.
  for (int i = 0; i < 40; ++i) long_runs.insert(long_runs.end(), 1 + rng() % 600, uint8_t(rng() % 3));
  inputs.push_back(long_runs);
  // The payloads of every block in the LPR300 description add the data the encoder meets in real
  // use.
  for (const auto& [section, blocks] : qxfgen::describe(qxfgen::kLPR300).db.blocks)
    for (const qxfgen::Block& b : blocks) inputs.push_back(b.payload);

  for (const Bytes& in : inputs) {
    const Bytes stream = qxfgen::lz_compress(in);
    Bytes out;
    ASSERT_TRUE(decode(stream, in.size(), out)) << in.size() << " bytes";
    EXPECT_EQ(out, in);
  }
  // The repetitive input of 30000 bytes must shrink to fewer than 7500, which shows the encoder
  // really uses matches rather than only literals.
  EXPECT_LT(qxfgen::lz_compress(repetitive).size(), repetitive.size() / 4);
}
