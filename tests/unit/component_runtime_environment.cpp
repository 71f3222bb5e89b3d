#include "platform/regex/component_runtime.h"

#include <gtest/gtest.h>

namespace {

// Start-up initialises the component runtime before anything makes an automation object; so do the tests.
class ComponentRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override { InitializeComponentRuntime(); }
    void TearDown() override { UninitializeComponentRuntime(); }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new ComponentRuntimeEnvironment);

} // namespace
