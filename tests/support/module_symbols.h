// The dynamic symbols of a built module, read from its ELF file: what the loader can resolve
// in it (its exports) and what it takes from other libraries (its imports).
#pragma once

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testenv {

struct ElfSymbol {
  std::string name;
  bool defined = false;  // false: an import
};

// The named dynamic symbols of the file; empty when the file is no 64-bit ELF file or has no
// dynamic symbols.
inline std::vector<ElfSymbol> dynamic_symbols(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<ElfSymbol> out;
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header) return out;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff > bytes.size() ||
      (bytes.size() - header.e_shoff) / sizeof(Elf64_Shdr) < header.e_shnum)
    return out;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
  auto fits = [&](const Elf64_Shdr& s) {
    return s.sh_offset <= bytes.size() && s.sh_size <= bytes.size() - s.sh_offset;
  };
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size() || !fits(table)) continue;
    const Elf64_Shdr& strings = sections[table.sh_link];
    if (!fits(strings)) continue;
    for (uint64_t i = 1; i < table.sh_size / sizeof(Elf64_Sym); ++i) {  // entry 0 is the null symbol
      Elf64_Sym sym;
      std::memcpy(&sym, bytes.data() + table.sh_offset + i * sizeof sym, sizeof sym);
      if (sym.st_name >= strings.sh_size) continue;
      const char* name = bytes.data() + strings.sh_offset + sym.st_name;
      const size_t length = strnlen(name, strings.sh_size - sym.st_name);
      if (length == 0) continue;
      out.push_back({std::string(name, length), sym.st_shndx != SHN_UNDEF});
    }
  }
  return out;
}

// The names the module exports: its defined dynamic symbols.
inline std::set<std::string> exported_names(const std::filesystem::path& file) {
  std::set<std::string> out;
  for (const ElfSymbol& s : dynamic_symbols(file))
    if (s.defined) out.insert(s.name);
  return out;
}

}  // namespace testenv
