// Writes a database description as a .QXF file: header, section table, sections 1 to 28, the
// media list with its entry records, the block sections and the media blocks.
#include "common/byte_writer.h"
#include "tools/qxfgen/lz_encode.h"
#include "tools/qxfgen/qxfgen.h"

#include <cstring>

namespace qxfgen {
namespace {

using orlw::ByteWriter;

// Each section table is 28 entries of 8 bytes (u16 count, u16 zero, u32 byte size), as table_bytes
// writes them: 28 × 8 = 224.
constexpr size_t kTableSize = 224;

// One section table's sections, their counts, and the relative places of block size words.
struct BuiltTable {
  // Indexed by section number 1..28; element 0 is never written.
  Bytes section[29];
  uint16_t count[29] = {};
  // Offsets are relative to the start of the section's own bytes; build_file adds each section's
  // file offset to turn them into Layout positions.
  std::map<int, std::vector<size_t>> words;  // section -> offsets inside the section
  // The key puts the section in the high 32 bits and the offset in the low ones, e.g. section 4,
  // offset 8 gives (4 << 32) | 8.
  std::map<size_t, bool> packed;             // (section << 32 | offset) -> compressed
};

// A block section: a u32 block count, then each block as {u32 W; bytes}.
void block_section(const std::vector<Block>& blocks, int s, BuiltTable& t) {
  ByteWriter w;
  w.u32le(uint32_t(blocks.size()));
  for (const Block& b : blocks) {
    t.words[s].push_back(w.size());
    Bytes stream;
    if (b.compress) stream = lz_compress(b.payload);
    // The compressed form adds 6 bytes (u32 raw size, u16 zero) before the stream, so it is kept
    // only when smaller. A 100-byte payload with a 90-byte stream is stored compressed (96 < 100);
    // with a 95-byte stream it is stored plain (101).
    const bool compressed = b.compress && 6 + stream.size() < b.payload.size();
    // Recorded before the size word is written, so this key and the offset pushed into words above
    // name the same word.
    t.packed[(size_t(s) << 32) | w.size()] = compressed;
    if (compressed) {
      // The top bit marks a compressed block; the low bits count the 6 header bytes plus the
      // stream, not the raw payload.
      w.u32le(0x80000000u | uint32_t(6 + stream.size()));
      w.u32le(uint32_t(b.payload.size()));
      w.u16le(0);
      w.put(stream);
    } else {
      w.u32le(uint32_t(b.payload.size()));
      w.put(b.payload);
    }
  }
  t.section[s] = w.bytes();
  t.count[s] = uint16_t(blocks.size());
}

void records(const std::vector<Record21>& recs, int s, BuiltTable& t) {
  ByteWriter w;
  w.u32le(uint32_t(recs.size()));
  for (const Record21& r : recs) {
    w.u32le(r.first);
    w.u32le(r.second);
    w.fixed_text(r.text, 13);
  }
  t.section[s] = w.bytes();
  t.count[s] = uint16_t(recs.size());
}

void values(const std::vector<uint32_t>& vals, int s, BuiltTable& t) {
  ByteWriter w;
  w.u32le(uint32_t(vals.size()));
  for (uint32_t v : vals) w.u32le(v);
  t.section[s] = w.bytes();
  t.count[s] = uint16_t(vals.size());
}

BuiltTable build_sections(const Sections& s) {
  BuiltTable t;
  t.section[1] = s.section1;
  // Section 1 always counts as one entry, even when section1 is empty.
  t.count[1] = 1;
  for (const auto& [sec, blocks] : s.blocks) block_section(blocks, sec, t);
  {
    ByteWriter w;
    w.zeros(8);
    w.u32le(s.value13);
    if (s.size13 > 12) w.zeros(s.size13 - 12);
    t.section[13] = w.bytes();
    // Eight zero bytes and value13 fill 12 bytes; resize pads to size13 or cuts below 12.
    t.section[13].resize(s.size13);
    t.count[13] = 1;
  }
  records(s.records15, 15, t);
  records(s.records16, 16, t);
  values(s.values17, 17, t);
  values(s.masks18, 18, t);
  {
    ByteWriter w;
    w.u32le(uint32_t(s.languages.size()));
    for (const std::string& code : s.languages) w.fixed_text(code, 2);
    t.section[19] = w.bytes();
    t.count[19] = uint16_t(s.languages.size());
  }
  // Runs last, so a raw section here replaces whatever was built above for that number. An empty
  // one gets count 0.
  for (const auto& [sec, bytes] : s.extra) {
    t.section[sec] = bytes;
    t.count[sec] = bytes.empty() ? 0 : 1;
  }
  return t;
}

// The table holds only counts and sizes. Each section's position follows from adding up the sizes
// of the sections before it, in order 1 to 28.
Bytes table_bytes(const BuiltTable& t) {
  ByteWriter w;
  for (int s = 1; s <= 28; ++s) {
    w.u16le(t.count[s]);
    w.u16le(0);
    w.u32le(uint32_t(t.section[s].size()));
  }
  return w.bytes();
}

void quality_block(ByteWriter& w, const Quality* q) {
  if (!q) {
    // An absent quality still takes the full 60 bytes that the filled form writes, so the record
    // keeps its fixed layout.
    w.zeros(60);
    return;
  }
  w.u16le(0);
  for (uint16_t p : q->params) w.u16le(p);
  w.u16le(q->value20);
  w.u16le(q->value22);
  w.u16le(q->resoparam);
  w.u16le(q->ed);
  w.u16le(q->block10);
  w.u32le(q->preproc_hint);
  w.u32le(q->csc1_hint);
  for (uint32_t h : q->hints) w.u32le(h);
  w.zeros(8);
}

void table_block(ByteWriter& w, const Quality* q) {
  if (!q) {
    // Also fixed: 26 bytes of fields plus 70 zeros come to 96.
    w.zeros(96);
    return;
  }
  w.zeros(4);
  w.u16le(q->quality_value);
  w.u16le(0);
  w.u16le(q->record15);
  w.u16le(q->record16);
  w.u16le(q->csc1);
  w.u16le(q->csc2);
  w.u16le(q->value16);
  w.u16le(q->value18);
  w.u16le(q->outgamma);
  w.u16le(q->index);
  w.u16le(q->block12);
  w.zeros(70);
}

// A record is 68 bytes of head plus, for each of methods 1, 2 and 4, 2 + 4×60 + 60 + 4×96 + 4 =
// 690 bytes. That gives 2138 bytes with or without the methods present.
void mode_record(ByteWriter& w, const Mode& m) {
  w.u32le(m.key);
  w.u32le(m.param);
  w.u16le(m.method_mask());
  for (uint16_t d : m.defaults) w.u16le(d);
  w.u16le(m.value20);
  w.u16le(m.block7[0]);
  w.zeros(8);
  w.u16le(m.value32);
  w.u16le(m.block7[1]);
  w.zeros(8);
  w.u16le(m.value44);
  w.u16le(m.block7[2]);
  w.zeros(24);
  for (uint16_t method : {1, 2, 4}) {
    const Method* x = m.method(method);
    w.u16le(x ? x->quality_mask() : 0);
    for (uint16_t flag : {1, 2, 4, 8}) quality_block(w, x ? x->quality(flag) : nullptr);
    w.zeros(60);
    for (uint16_t flag : {1, 2, 4, 8}) table_block(w, x ? x->quality(flag) : nullptr);
    w.zeros(4);
  }
}

Bytes entry_record(const Media& m) {
  ByteWriter w;
  w.u16le(m.id);
  w.u8(0);  // visible
  w.u8(m.kind);
  w.u16le(m.code);
  w.u32le(m.flags);
  w.u32le(0);  // filter mask
  w.u16le(m.value14);
  w.u16le(m.class_bits);
  w.u16le(m.value18);
  w.u16le(m.value20);
  w.u16le(m.value22);
  w.u16le(m.block11);
  w.u32le(m.key);
  w.u16le(m.value30);
  // The count word can disagree with the mode records written after it when a test sets
  // mode_count.
  w.u16le(m.mode_count.value_or(uint16_t(m.modes.size())));
  w.u32le(m.priority_mask);
  w.u32le(m.mode_mask2);
  w.u32le(m.selected_mode);
  // The fixed part comes to 1346 bytes: a 46-byte head, 20 names of 64 bytes and 20 zeros. A media
  // with two modes takes 1346 + 2 × 2138 = 5622 bytes.
  for (const std::string& n : m.names) w.fixed_text(n, 64);
  w.zeros(20);
  for (const Mode& mode : m.modes) mode_record(w, mode);
  return w.bytes();
}

}  // namespace

Bytes build_file(const Database& db, Layout* layout) {
  Layout local;
  Layout& lay = layout ? *layout : local;
  // Cleared first, so a reused Layout carries nothing over from an earlier build.
  lay = Layout{};

  BuiltTable top = build_sections(db.db);
  std::vector<size_t> entry_words;
  {
    ByteWriter w;
    w.u32le(uint32_t(db.media.size()));
    for (const Media& m : db.media) {
      const Bytes rec = entry_record(m);
      // The offset of this entry's length word inside section 2.
      entry_words.push_back(w.size());
      w.u32le(uint32_t(rec.size()));
      w.put(rec);
    }
    top.section[2] = w.bytes();
    top.count[2] = uint16_t(db.media.size());
  }

  // Media blocks, in media-list order of the entries with flag bit 3.
  struct BuiltBlock {
    size_t at;  // inside section 28
    BuiltTable t;
  };
  std::vector<BuiltBlock> blocks;
  {
    ByteWriter w;
    for (const Media& m : db.media) {
      if (!m.has_own_block() || !m.own) continue;
      BuiltBlock b{w.size(), build_sections(*m.own)};
      // The size word counts the table and the sections but not the 6-byte head of id and size.
      uint64_t sum = kTableSize;
      for (int s = 1; s <= 28; ++s) sum += b.t.section[s].size();
      w.u16le(m.id);
      w.u32le(uint32_t(sum));
      w.put(table_bytes(b.t));
      for (int s = 1; s <= 28; ++s) w.put(b.t.section[s]);
      blocks.push_back(std::move(b));
    }
    top.section[28] = w.bytes();
    top.count[28] = uint16_t(blocks.size());
  }

  ByteWriter out;
  out.fixed_text("quix", 9);
  out.text("3.0");
  // Only the first 3, 8, 2 and 3 characters of the version texts are written, leaving out each
  // array's last element.
  out.put(db.text1, 3);
  out.put(db.text2, 8);
  out.put(db.text3, 2);
  out.put(db.text4, 3);
  out.zeros(4);
  out.put(table_bytes(top));
  for (int s = 1; s <= 28; ++s) {
    lay.db_section[s] = out.size();
    out.put(top.section[s]);
  }

  for (size_t w : entry_words) lay.entry_length.push_back(lay.db_section[2] + w);
  // A missing packed key would throw in at(); block_section fills words and packed together, so
  // each word has one.
  auto record_words = [&](const BuiltTable& t, uint64_t section_base[29], int table) {
    for (const auto& [s, offs] : t.words)
      for (size_t o : offs) {
        const uint64_t at = section_base[s] + o;
        lay.block_words[{table, s}].push_back(at);
        lay.compressed[at] = t.packed.at((size_t(s) << 32) | o);
      }
  };
  record_words(top, lay.db_section, 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const uint64_t head = lay.db_section[28] + blocks[i].at;
    lay.block_head.push_back(head);
    uint64_t base[29] = {};
    // Skipping the 6-byte head and the 224-byte table reaches section 1. Each later base adds the
    // preceding sizes in the order the sections were put.
    uint64_t at = head + 6 + kTableSize;
    for (int s = 1; s <= 28; ++s) {
      base[s] = at;
      at += blocks[i].t.section[s].size();
    }
    // Table 0 is the database's; media block i is numbered i + 1.
    record_words(blocks[i].t, base, int(i) + 1);
  }
  return out.bytes();
}

}  // namespace qxfgen
