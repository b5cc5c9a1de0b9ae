#include "app/Registry.h"

#include <gtest/gtest.h>

#include "app/DesignerApp.h"
#include "document/MenuDocument.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  ~RegistryTest() override { Registry::Stop(); }

  // Runs a start and returns its error text, or "" when it succeeded.
  std::string StartError(const std::vector<std::string>& args, bool* interactive = nullptr) {
    Registry::Stop();
    Registry::SetArguments(args);
    try {
      const bool result = Registry::Instance().Start();
      if (interactive) *interactive = result;
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  platform::fs::Path Write(const std::string& name, const std::string& text) {
    const platform::fs::Path p = sandbox.path() / name;
    platform::fs::WriteFileAtomic(p, text);
    return p;
  }

  platform::testing::Sandbox sandbox;
};

TEST_F(RegistryTest, FailedStartsGiveTheErrorChain) {
  const std::string missing = (sandbox.path() / "missing.tws").string();
  EXPECT_EQ(StartError({"--generate", missing}),
            "Error: unable to initialize application\nThe menu document cannot be found under \"" + missing +
                "\". Please, select a new document location.");

  const auto ini = Write("bad.ini", "[Output]\r\nObjectNumber=x\r\n");
  const std::string text = StartError({"--ini=" + ini.string(), "--generate"});
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
            "Error: unable to initialize application\nDocument: Cannot apply settings from \"" + ini.string() + "\"");

  // Without a batch action the designer needs its windows.
  const std::string interactive = StartError({});
  EXPECT_EQ(interactive.substr(0, interactive.find('\n', interactive.find('\n') + 1)),
            "Error: unable to initialize application\nError: unable to initialize user interface");
}

TEST_F(RegistryTest, BatchGenerationAppliesTheHandOverThenGenerates) {
  const auto out = sandbox.path() / "site";
  const auto ini = Write("handover.ini", "[Output]\r\nOutputDir=" + out.string() + "\r\nOutputName=menu.htm\r\n");
  bool interactive = true;
  EXPECT_EQ(StartError({"--fix", "--ini=" + ini.string(), "--generate"}, &interactive), "");
  EXPECT_FALSE(interactive);
  EXPECT_TRUE(std::filesystem::exists(out / "menu.htm"));
  EXPECT_EQ(Registry::Instance().GetDocument().GetModel().settings.outputDir, out.string());
  EXPECT_EQ(Registry::Instance().GetIniPath(), ini.string());
}

TEST_F(RegistryTest, GenerationFailureExitsWithOneAndTheReason) {
  // A file stands where the output folder must be.
  const auto blocker = Write("blocked", "not a folder");
  const auto ini = Write("handover.ini", "[Output]\r\nOutputDir=" + (blocker / "site").string() + "\r\n");
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi use(ui);
  EXPECT_EQ(RunDesigner({"--ini=" + ini.string(), "--generate"}), 1);
  ASSERT_EQ(ui.Shown().size(), 1u);
  const std::string text = ui.Shown()[0].text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: unable to initialize application");
  EXPECT_NE(text.find("Error:", 10), std::string::npos);
  EXPECT_EQ(RunDesigner({"--help"}), 0);
}

}  // namespace
