// Contents of the parameter blocks: one colour-table container per block, holding every
// table name a print job can ask for in the block's kind.
#pragma once

#include "tools/qxfgen/qxfgen.h"

namespace qxfgen {

// Media families whose tables differ.
enum class Tuning { Generic, Coated, Photo };

Bytes csc1_container(int model, Tuning t);
Bytes csc2_container(int model, Tuning t);
Bytes ingamma_container(int model);
Bytes outgamma_container(int model, Tuning t);
Bytes index_container(int model, Tuning t);
Bytes resoparam_container(int model, int dpi, Tuning t);
Bytes ed_container(int model, uint16_t method, Tuning t);
// The small blocks of sections 7, 10, 11 and 12.
Bytes test_block(int section);
// A container of one small, repetitive table, standing in for any block.
Bytes small_container(int section);

}  // namespace qxfgen
