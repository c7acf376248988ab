/*
 * Lists what an ELF library exports by reading the whole file into memory and walking its section
 * headers to the dynamic symbol table. Records are copied out through readAt, which checks the end
 * of the file, and names come from the string table linked to the symbols.
 */
#include "tests/support/dynamic_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tesselon::testing {
namespace {

// A file that cannot be opened gives an empty vector, which definedDynamicSymbols then refuses as
// no ELF file.
std::vector<char> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <class T>
T readAt(const std::vector<char>& image, size_t offset) {
  T value{};
  if (offset + sizeof(T) > image.size()) throw std::out_of_range("ELF record past the end of the file");
  // Copied, not cast, because the offset need not be aligned for T.
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return value;
}

}  // namespace

std::vector<DynamicSymbol> definedDynamicSymbols(const std::string& libraryPath) {
  const std::vector<char> image = readFile(libraryPath);
  if (image.size() <= sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
      image[EI_CLASS] != ELFCLASS64) {
    throw std::out_of_range(libraryPath + " is not a 64-bit ELF file");
  }
  const auto header = readAt<Elf64_Ehdr>(image, 0);
  std::vector<DynamicSymbol> symbols;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const auto section = readAt<Elf64_Shdr>(image, header.e_shoff + size_t{i} * header.e_shentsize);
    if (section.sh_type != SHT_DYNSYM) continue;
    // For a symbol table, sh_link is the section index of its string table.
    const auto strings = readAt<Elf64_Shdr>(image, header.e_shoff + size_t{section.sh_link} * header.e_shentsize);
    for (size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Sym)) {
      const auto symbol = readAt<Elf64_Sym>(image, at);
      // Undefined symbols are imports, and local ones cannot be bound from outside.
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      const size_t nameAt = strings.sh_offset + symbol.st_name;
      if (nameAt >= image.size()) throw std::out_of_range("symbol name past the end of the file");
      symbols.push_back({std::string(image.data() + nameAt, strnlen(image.data() + nameAt, image.size() - nameAt)),
                         ELF64_ST_TYPE(symbol.st_info), ELF64_ST_BIND(symbol.st_info)});
    }
  }
  return symbols;
}

}  // namespace tesselon::testing
