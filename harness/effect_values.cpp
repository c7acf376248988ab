/*
 * Brings a headless host through global setup and then parameter setup, turning any error into a
 * SetupError, and can afterwards write the effect's values into the host's parameter store by
 * index.
 */
#include "harness/effect_values.h"

#include <string>

#include "plugin/param_indices.h"

namespace tesselon::test_support {

// Each parameter at its host index, a checkbox as 1 or 0.
void applyEffectValues(headless::ParameterStore& store, const EffectValues& values) {
  for (const EffectParameter& p : kEffectParameters) store.setValue(paramIndexOf(p.id), effectValue(values, p.id));
}

std::unique_ptr<headless::HeadlessHost> setUpHost(PF_EntryPointFunc entryPoint) {
  auto host = std::make_unique<headless::HeadlessHost>(entryPoint);
  if (const PF_Err error = host->globalSetup().error; error != PF_Err_NONE) {
    throw SetupError("the plug-in refused global setup with error " + std::to_string(error));
  }
  if (const PF_Err error = host->paramsSetup().error; error != PF_Err_NONE) {
    throw SetupError("the plug-in refused parameter setup with error " + std::to_string(error));
  }
  return host;
}

std::unique_ptr<headless::HeadlessHost> setUpHost(PF_EntryPointFunc entryPoint, const EffectValues& values) {
  std::unique_ptr<headless::HeadlessHost> host = setUpHost(entryPoint);
  // Values go in only after parameter setup has succeeded, as that is the step in which the
  // plug-in declares its parameters.
  applyEffectValues(host->params(), values);
  return host;
}

}  // namespace tesselon::test_support
