#include "gtk_e2e/e2e_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

void GtkE2eTest::SetUp() {
  ASSERT_TRUE(x_.ok()) << "Xvfb could not be started";
}

void GtkE2eTest::ConfigureFolders(int synchronize, int minimize, int autoExit) {
  box_.MakeFolder("src");
  box_.MakeFolder("dst");
  box_.WriteSettings(Source(), Target(), synchronize, minimize, autoExit);
}

Window GtkE2eTest::StartWindow(const std::vector<std::string>& arguments) {
  pid_ = box_.Start(arguments, x_.name());
  const Window window = x_.WaitForWindow(pid_, "Plivex", false);
  EXPECT_NE(window, 0u) << "no main window; output: " << box_.Output();
  // Drawn once the panel frame shows: from then on the window handles input.
  if (window) XDisplay::WaitUntil([&] { return x_.Pixel(window, 6, 8) == 0xA0A0A0; }, 5);
  return window;
}

std::string GtkE2eTest::MessageText(Window dialog) {
  // The text is selectable: moving the focus onto it selects all of it. It comes before the
  // buttons, so a few steps back from the focused button reach it.
  x_.ClearPrimary();
  std::string text;
  for (int step = 0; step < 3 && text.empty(); ++step) {
    x_.Key(dialog, "shift+Tab");
    XDisplay::WaitUntil([&] { return !(text = x_.PrimaryText()).empty(); }, 1);
  }
  return text;
}

void GtkE2eTest::Answer(const std::string& text, const std::string& keys) {
  const Window dialog = x_.WaitForWindow(pid_, "Plivex", true);
  ASSERT_NE(dialog, 0u) << "no message box for: " << text;
  // The dialog shows the text without its carriage returns.
  std::string shown;
  for (char c : text) {
    if (c != '\r') shown += c;
  }
  EXPECT_EQ(MessageText(dialog), shown);
  x_.Key(dialog, keys);
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(dialog); }))
      << "message box stayed open: " << text;
}

void GtkE2eTest::CloseAndExpectExit(Window window) {
  x_.RequestClose(window);
  EXPECT_EQ(box_.WaitForExit(pid_), 0) << box_.Output();
}

std::map<std::string, std::string> GtkE2eTest::Settings() const {
  std::map<std::string, std::string> values;
  std::istringstream lines(box_.ReadFile("Plivex.ini"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Text in the enabled state is near black; the theme draws disabled text in a mid grey.
bool GtkE2eTest::AllDark(Window window, const std::vector<ClientBox>& boxes) {
  for (const ClientBox& b : boxes) {
    if (x_.Darkest(window, b.x, b.y, b.width, b.height) > 0x50) return false;
  }
  return true;
}

bool GtkE2eTest::AllGrey(Window window, const std::vector<ClientBox>& boxes) {
  for (const ClientBox& b : boxes) {
    const int darkest = x_.Darkest(window, b.x, b.y, b.width, b.height);
    if (darkest < 0x70 || darkest > 0xD0) return false;
  }
  return true;
}

bool GtkE2eTest::ShowsPointerCursor() {
  const std::string name = x_.CursorName();
  return name == "pointer" || name == "hand2";
}

bool GtkE2eTest::ChooseTargetFolder(Window window, const std::string& path) {
  x_.Key(window, "alt+t");
  const Window dialog = x_.WaitForWindow(pid_, "Choose target folder", true);
  if (dialog == 0) return false;
  // Typing a path opens the chooser's location field.
  x_.Key(dialog, "ctrl+l");
  x_.Type(dialog, path);
  x_.Key(dialog, "Return");
  return XDisplay::WaitUntil([&] { return !x_.IsMapped(dialog); });
}

bool GtkE2eTest::ShowsChecked(Window window, int box, bool checked) {
  const int y = kCheckCaptions[box].y;
  return XDisplay::WaitUntil([&] { return x_.HasBluePixel(window, 7, y, 18, 16) == checked; }, 5);
}

void GtkGatedJobTest::SetUp() {
  GtkE2eTest::SetUp();
  // Inherited by the programs this test starts, and by nothing else.
  setenv("LD_PRELOAD", PLIVEX_COPY_GATE, 1);
  setenv("PLIVEX_TEST_COPY_GATE", box_.Path("gate").c_str(), 1);
  box_.WriteFile("gate", "");
}

void GtkGatedJobTest::TearDown() {
  unsetenv("LD_PRELOAD");
  unsetenv("PLIVEX_TEST_COPY_GATE");
  unsetenv("PLIVEX_TEST_START_GATE");
}

void GtkGatedJobTest::MakeLargeFile(const std::string& relative) {
  // Data, not a hole: holes are skipped, and only data goes through the gated kernel copy.
  box_.WriteFile(relative, std::string(8 << 20, 'L'));
}

bool GtkGatedJobTest::JobIsHeld() {
  return XDisplay::WaitUntil([&] { return box_.Exists("gate.entered"); });
}

void GtkGatedJobTest::OpenGate() {
  unlink(box_.Path("gate").c_str());
}

void GtkGatedJobTest::HoldWorkerStart() {
  setenv("PLIVEX_TEST_START_GATE", box_.Path("start-gate").c_str(), 1);
  box_.WriteFile("start-gate", "");
}

bool GtkGatedJobTest::WorkerStartIsHeld() {
  return XDisplay::WaitUntil([&] { return box_.Exists("start-gate.entered"); });
}

void GtkGatedJobTest::OpenStartGate() {
  unlink(box_.Path("start-gate").c_str());
}

std::vector<ClientBox> GtkGatedJobTest::AllTexts() {
  std::vector<ClientBox> texts = {kSourceLabelText};
  texts.insert(texts.end(), std::begin(kButtonCaptions), std::end(kButtonCaptions));
  texts.insert(texts.end(), std::begin(kCheckCaptions), std::end(kCheckCaptions));
  return texts;
}
