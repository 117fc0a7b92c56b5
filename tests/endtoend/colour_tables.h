// A model's database whose colour tables are all one table: every csc1 block, the database's
// and each media block's, becomes a container holding that table under each colour table name.
#pragma once

#include <vector>

#include "tools/qxfgen/qxfgen.h"
#include "tools/tablegen/table_writer.h"

namespace testenv {

inline qxfgen::Database with_colour_tables(int model, const qxfgen::Bytes& table) {
  qxfgen::Database db = qxfgen::describe(model);
  std::vector<tablegen::NamedTable> tables;
  for (const char* name : {"h_through", "h_srgb_per", "h_srgb_sat", "h_srgb_col", "h_cad", "h_mono", "h_black"})
    tables.push_back({name, table});
  const qxfgen::Bytes container = tablegen::write_container(tables);
  auto replace = [&](qxfgen::Sections& s) {
    for (qxfgen::Block& b : s.blocks[qxfgen::kCsc1]) b.payload = container;
  };
  replace(db.db);
  for (qxfgen::Media& m : db.media)
    if (m.own) replace(*m.own);
  return db;
}

}  // namespace testenv
