// The plug-in library must offer the host exactly one entry point, MainEntry, and keep every
// other symbol (its own code and the statically linked engine) out of its dynamic table.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct DynamicSymbol {
  std::string name;
  unsigned type;
  unsigned binding;
};

std::vector<char> readFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <class T>
T readAt(const std::vector<char>& image, size_t offset) {
  T value{};
  if (offset + sizeof(T) > image.size()) throw std::out_of_range("ELF record past the end of the file");
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return value;
}

// The symbols that the library defines in its dynamic symbol table (what the loader can find).
std::vector<DynamicSymbol> definedDynamicSymbols(const std::vector<char>& image) {
  const auto header = readAt<Elf64_Ehdr>(image, 0);
  std::vector<DynamicSymbol> symbols;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const auto section = readAt<Elf64_Shdr>(image, header.e_shoff + size_t{i} * header.e_shentsize);
    if (section.sh_type != SHT_DYNSYM) continue;
    const auto strings = readAt<Elf64_Shdr>(image, header.e_shoff + size_t{section.sh_link} * header.e_shentsize);
    for (size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Sym)) {
      const auto symbol = readAt<Elf64_Sym>(image, at);
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      const size_t nameAt = strings.sh_offset + symbol.st_name;
      if (nameAt >= image.size()) throw std::out_of_range("symbol name past the end of the file");
      symbols.push_back({std::string(image.data() + nameAt, strnlen(image.data() + nameAt, image.size() - nameAt)),
                         ELF64_ST_TYPE(symbol.st_info), ELF64_ST_BIND(symbol.st_info)});
    }
  }
  return symbols;
}

TEST(PluginExports, MainEntryIsTheOnlyDefinedDynamicSymbol) {
  const std::vector<char> image = readFile(TESSELON_PLUGIN_PATH);
  ASSERT_GT(image.size(), sizeof(Elf64_Ehdr)) << TESSELON_PLUGIN_PATH;
  ASSERT_EQ(std::memcmp(image.data(), ELFMAG, SELFMAG), 0);
  ASSERT_EQ(image[EI_CLASS], ELFCLASS64);

  const std::vector<DynamicSymbol> symbols = definedDynamicSymbols(image);
  std::vector<std::string> names;
  for (const DynamicSymbol& s : symbols) names.push_back(s.name);
  ASSERT_EQ(names, std::vector<std::string>{"MainEntry"});
  EXPECT_EQ(symbols[0].type, unsigned{STT_FUNC});
  EXPECT_EQ(symbols[0].binding, unsigned{STB_GLOBAL});
}

}  // namespace
