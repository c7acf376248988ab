// The built module as a frei0r host meets it: loaded with dlopen, it exports the nine frei0r
// calls and nothing else, describes itself and its parameters, and survives what a careless
// frei0r host hands it.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/dynamic_symbols.h"

extern "C" {
#include <frei0r.h>
}

namespace tesselon::testing {
namespace {

// Loads the built module with dlopen, as a host would, and calls it only through the function
// pointers that LoadedModule looks up by name. The export test reads the module file's symbol
// table instead and never loads it. The other tests each make their own LoadedModule, so the
// module stays open until that object goes out of scope. Within a test, an instance comes from
// construct, is passed to the parameter and update calls, and goes back through destruct before
// the module closes.
const std::string kModulePath = TESSELON_FREI0R_MODULE_PATH;

// The module's calls, found by name as a frei0r host finds them.
class LoadedModule {
 public:
  // RTLD_NOW resolves the module's undefined functions at load, so a missing one fails here and
  // not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the lookup of libraries
  // loaded afterwards. A throw here makes GoogleTest fail the test that declared the object.
  LoadedModule() : handle_(dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
    init = call<decltype(&f0r_init)>("f0r_init");
    deinit = call<decltype(&f0r_deinit)>("f0r_deinit");
    pluginInfo = call<decltype(&f0r_get_plugin_info)>("f0r_get_plugin_info");
    paramInfo = call<decltype(&f0r_get_param_info)>("f0r_get_param_info");
    construct = call<decltype(&f0r_construct)>("f0r_construct");
    destruct = call<decltype(&f0r_destruct)>("f0r_destruct");
    setParam = call<decltype(&f0r_set_param_value)>("f0r_set_param_value");
    getParam = call<decltype(&f0r_get_param_value)>("f0r_get_param_value");
    update = call<decltype(&f0r_update)>("f0r_update");
  }
  // After this the function pointers, and strings the module handed out, may point at unmapped
  // memory, so nothing taken from the module may outlive this object.
  ~LoadedModule() { dlclose(handle_); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // decltype does not evaluate its operand, so these take their types from frei0r.h without
  // linking the test against the calls themselves.
  decltype(&f0r_init) init;
  decltype(&f0r_deinit) deinit;
  decltype(&f0r_get_plugin_info) pluginInfo;
  decltype(&f0r_get_param_info) paramInfo;
  decltype(&f0r_construct) construct;
  decltype(&f0r_destruct) destruct;
  decltype(&f0r_set_param_value) setParam;
  decltype(&f0r_get_param_value) getParam;
  decltype(&f0r_update) update;

 private:
  // Fn appears only in the return type, so each caller must name it.
  template <class Fn>
  Fn call(const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("no ") + name);
    return reinterpret_cast<Fn>(symbol);
  }
  // Declared after the pointers, so initialised after them: they are assigned in the constructor's
  // body, because member initialisers for them would run before the handle is set.
  void* handle_;
};

TEST(ModuleExports, AreTheNineFrei0rCallsAndNothingElse) {
  std::vector<std::string> names;
  for (const DynamicSymbol& s : definedDynamicSymbols(kModulePath)) {
    names.push_back(s.name);
    EXPECT_EQ(s.type, unsigned{STT_FUNC}) << s.name;
    // A weak symbol, such as an inline function or template instance that leaks out of the module,
    // fails here.
    EXPECT_EQ(s.binding, unsigned{STB_GLOBAL}) << s.name;
  }
  // The symbol table has no promised order, so the names are sorted and the expected list must
  // stay alphabetical.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f0r_construct", "f0r_deinit", "f0r_destruct", "f0r_get_param_info",
                                             "f0r_get_param_value", "f0r_get_plugin_info", "f0r_init",
                                             "f0r_set_param_value", "f0r_update"}));
}

TEST(ModuleInfo, IsAnRgbaFilterWithSevenNamedParameters) {
  LoadedModule module;
  ASSERT_EQ(module.init(), 1);
  f0r_plugin_info_t info{};
  module.pluginInfo(&info);
  EXPECT_STREQ(info.name, "KZ Tesselon");
  EXPECT_STREQ(info.author, "Tesselon developers");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
  EXPECT_EQ(info.major_version, 2);
  EXPECT_EQ(info.minor_version, 2);
  // Fatal, because the loop below indexes the seven-entry arrays by this count.
  ASSERT_EQ(info.num_params, 7);
  EXPECT_NE(std::string(info.explanation).find("Breaks layer into a grid of tiles."), std::string::npos);

  const char* names[] = {"Horizontal Scale", "Vertical Scale", "Tile Size", "Rotation",
                         "Cut Tiles",        "Draft",          "Pixel Aspect"};
  const int types[] = {F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE, F0R_PARAM_DOUBLE,
                       F0R_PARAM_BOOL,   F0R_PARAM_BOOL,   F0R_PARAM_DOUBLE};
  for (int i = 0; i < info.num_params; ++i) {
    f0r_param_info_t param{};
    module.paramInfo(&param, i);
    EXPECT_STREQ(param.name, names[i]);
    EXPECT_EQ(param.type, types[i]) << names[i];
    // Fatal, because building a std::string from a null pointer is undefined.
    ASSERT_NE(param.explanation, nullptr);
    EXPECT_GT(std::string(param.explanation).size(), 20u) << names[i];
  }
  // An index out of range leaves the record as it was.
  f0r_param_info_t untouched{"unchanged", 99, nullptr};
  module.paramInfo(&untouched, 7);
  module.paramInfo(&untouched, -1);
  EXPECT_STREQ(untouched.name, "unchanged");
  EXPECT_EQ(untouched.type, 99);
  module.deinit();
}

TEST(ModuleInstances, StartAtTheDefaultsAndReadBackWhatWasSet) {
  LoadedModule module;
  f0r_instance_t instance = module.construct(16, 8);
  ASSERT_NE(instance, nullptr);
  // In frei0r units: Tile Size runs from 4 to 50 %, so 3/23 gives 4 + 46 * 3/23 = 10 %.
  const double defaults[] = {1.0, 1.0, 3.0 / 23.0, 0.0, 1.0, 0.0, 0.5};
  for (int i = 0; i < 7; ++i) {
    // No default is -1, so a getParam that writes nothing is caught.
    double value = -1;
    module.getParam(instance, &value, i);
    EXPECT_EQ(value, defaults[i]) << "parameter " << i;
  }
  double set = 0.3, nan = std::numeric_limits<double>::quiet_NaN(), read = -1;
  module.setParam(instance, &set, 3);
  module.getParam(instance, &read, 3);
  EXPECT_EQ(read, 0.3);
  // Set while the value is 0.3, so reading 0 shows a return to the default and not an ignored
  // call.
  module.setParam(instance, &nan, 3);
  module.getParam(instance, &read, 3);
  EXPECT_EQ(read, 0.0);  // NaN counts as the default
  module.destruct(instance);
}

TEST(ModuleInstances, RefuseSizesTheEngineCannotTake) {
  LoadedModule module;
  EXPECT_EQ(module.construct(0, 8), nullptr);
  EXPECT_EQ(module.construct(8, 0), nullptr);
  EXPECT_EQ(module.construct(std::numeric_limits<unsigned>::max(), 1), nullptr);
  // Rows that fit, but more pixels than an int32 counts: refused before any allocation.
  EXPECT_EQ(module.construct(500000000, 500000000), nullptr);
  f0r_instance_t one = module.construct(1, 1);
  EXPECT_NE(one, nullptr);
  module.destruct(one);
}

TEST(ModuleInstances, IgnoreNullPointersAndIndicesOutOfRange) {
  LoadedModule module;
  f0r_instance_t instance = module.construct(8, 8);
  ASSERT_NE(instance, nullptr);
  // The two fills differ, so an untouched output can be told from a copied frame.
  std::vector<uint32_t> frame(64, 0x11223344u), out(64, 0xdeadbeefu);
  double value = 0.25, read = 42;
  module.setParam(nullptr, &value, 0);
  module.setParam(instance, nullptr, 0);
  // If 0.25 landed in Horizontal Scale it would mean -50 %, and the final copy check would fail.
  module.setParam(instance, &value, 7);
  module.setParam(instance, &value, -1);
  module.getParam(nullptr, &read, 0);
  module.getParam(instance, nullptr, 0);
  module.getParam(instance, &read, 7);
  EXPECT_EQ(read, 42);
  module.update(nullptr, 0.0, frame.data(), out.data());
  module.update(instance, 0.0, nullptr, out.data());
  module.update(instance, 0.0, frame.data(), nullptr);
  EXPECT_EQ(out, std::vector<uint32_t>(64, 0xdeadbeefu));
  module.update(instance, 0.0, frame.data(), out.data());  // the defaults copy the frame
  EXPECT_EQ(out, frame);
  module.destruct(instance);
  module.destruct(nullptr);
}

}  // namespace
}  // namespace tesselon::testing
