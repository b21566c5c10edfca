/*
 * Sets the process environment by hand, calls fix_environment_for_packaged_runs and reads the GIO
 * variables back. The environment is shared by the whole process, so the fixture saves it before a
 * case and puts it back afterwards; otherwise an APPIMAGE left over from one case would decide the
 * next.
 */
#include "main/environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace plumea_lib {
namespace {

// Keeps an unset variable (nullopt) apart from one set to empty text, and copies the value because
// a later setenv may invalidate getenv's pointer.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Restores the three variables after each case.
class EnvironmentFixUp : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : names) saved[name] = env(name);
  }
  void TearDown() override {
    for (const char* name : names) {
      // Writing "" for a variable that was unset would leave it present, and an empty APPIMAGE
      // still counts as present.
      if (saved[name]) setenv(name, saved[name]->c_str(), 1); else unsetenv(name);
    }
  }
  static constexpr const char* names[] = {"APPIMAGE", "GIO_MODULE_DIR", "GIO_EXTRA_MODULES"};
  std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(EnvironmentFixUp, AppImagePresentEvenEmptySetsBothGioVariables) {
  for (const char* value : {"", "/tmp/Plumea.AppImage"}) {
    SCOPED_TRACE(value);
    setenv("APPIMAGE", value, 1);
    setenv("GIO_MODULE_DIR", "/inherited", 1);
    unsetenv("GIO_EXTRA_MODULES");
    ASSERT_TRUE(fix_environment_for_packaged_runs().has_value());
    EXPECT_EQ(env("GIO_MODULE_DIR"), std::string(disabled_gio_modules));
    EXPECT_EQ(env("GIO_EXTRA_MODULES"), std::string(disabled_gio_modules));
  }
  // The checks above compare with the constant itself, so only this length notices an edit to it.
  EXPECT_EQ(disabled_gio_modules.size(), 41u);
}

TEST_F(EnvironmentFixUp, WithoutAppImageInheritedValuesStay) {
  unsetenv("APPIMAGE");
  setenv("GIO_MODULE_DIR", "/usr/lib/gio/modules", 1);
  unsetenv("GIO_EXTRA_MODULES");
  ASSERT_TRUE(fix_environment_for_packaged_runs().has_value());
  EXPECT_EQ(env("GIO_MODULE_DIR"), "/usr/lib/gio/modules");
  EXPECT_EQ(env("GIO_EXTRA_MODULES"), std::nullopt);
}

}  // namespace
}  // namespace plumea_lib
