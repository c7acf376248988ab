#pragma once
// The effect's values (engine/effect_parameters.h) set as a user sets them, for everything
// outside the plug-in that drives it (the digest driver, the benchmarks, the tests), and a host
// that has the effect applied and renders with them.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "headless_host/driver/headless_host.h"
#include "headless_host/state/parameter_store.h"
#include "engine/effect_parameters.h"
#include "headless_host/driver/plugin_module.h"

namespace tesselon::test_support {

// Stores the values in the host's parameter store, as the host stores a user's settings.
void applyEffectValues(headless::ParameterStore& store, const EffectValues& values);

class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A host that has sent global setup and parameter setup to a plug-in; throws SetupError when
// either command fails. The entry point must outlive it.
std::unique_ptr<headless::HeadlessHost> setUpHost(PF_EntryPointFunc entryPoint);

// The same with values applied.
std::unique_ptr<headless::HeadlessHost> setUpHost(PF_EntryPointFunc entryPoint, const EffectValues& values);

}  // namespace tesselon::test_support
