/*
 * Capture actions that lead back into the program instead of using the captured text: "Control"
 * passes a menu-like command to a sink or asks for a new selection, while "Ad" and "Dict" show a
 * label built from the text. Choosing "Ad" also mails the feature's name through AnnounceFeature.
 */
#include "capture/app/program_actions.h"

#include <utility>

#include "capture/app/commands.h"
#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/handoff.h"
#include "capture/general/settings.h"

namespace qlet::app {
namespace {

struct ControlEntry {
  std::string_view argument;
  int command;  // CmdNone: nothing after the selection
};
// controlEntry falls back on the second entry, so SCancel has to keep that place when the table is
// changed.
constexpr ControlEntry kControlTable[] = {
    {"SReselect", CmdNone},        {"SCancel", CmdNone},          {"SVisitTheWeb", 100}, {"SFAQOnTheWeb", 102},
    {"SWriteEMail", 104},          {"SVoteForFuture", 108},       {"SHelp", 107},        {"SProperties", CmdProperties},
};

const ControlEntry& controlEntry(std::string_view argument) {
  for (const ControlEntry& entry : kControlTable)
    if (entry.argument == argument) return entry;
  QLET_ASSERT(false);  // an argument the table does not have
  return kControlTable[1];
}

class ControlAction : public CaptureAction {
 public:
  explicit ControlAction(CommandSink sink) : CaptureAction("Control"), sink_(std::move(sink)) {}
  // The lookup runs for each argument, so one that the table lacks meets the assertion here,
  // before Execute. SReselect does its work in this step, as its command is CmdNone.
  void Prepare(Capture& capture, std::string_view argument) override {
    if (controlEntry(argument).argument == "SReselect") capture.selectAgain = true;
  }
  void Execute(Capture&, std::string_view argument) override {
    const int command = controlEntry(argument).command;
    // An empty sink is allowed; the command is then dropped.
    if (command != CmdNone && sink_) sink_(command);
  }
  bool CountsAsUse(std::string_view) override { return false; }

 private:
  CommandSink sink_;
};

class AdAction : public CaptureAction {
 public:
  AdAction() : CaptureAction("Ad") {}
  std::string Label(std::string_view label, std::string_view, const Capture& capture) override {
    return AnnouncementLabel(label, capture.text);
  }
  void Execute(Capture&, std::string_view argument) override { AnnounceFeature(argument); }
};

class DictAction : public CaptureAction {
 public:
  DictAction() : CaptureAction("Dict") {}
  std::string Label(std::string_view label, std::string_view, const Capture& capture) override {
    return AnnouncementLabel(label, capture.text);
  }
  void Execute(Capture&, std::string_view) override {}
};

}  // namespace

std::string AnnouncementLabel(std::string_view label, std::string_view text) {
  // The label serves as a format string, so its fields are checked before Format sees it.
  if (!FormatFieldsWithin(label)) Raise(kBadAnnouncementLabel, label, int(kFormatFieldLimit));
  // A text of 29 characters is shown whole; one of 30 is cut to its first 28 and "...".
  const std::string shown = text.size() >= 30 ? Format("%.28s...", text) : std::string(text);
  // The first character tells the caller whether any text was captured: "." for none, "+" for
  // some.
  return (text.empty() ? "." : "+") + Format(label, shown);
}

std::unique_ptr<CaptureAction> MakeControlAction(CommandSink sink) {
  return std::make_unique<ControlAction>(std::move(sink));
}
std::unique_ptr<CaptureAction> MakeAdAction() {
  return std::make_unique<AdAction>();
}
std::unique_ptr<CaptureAction> MakeDictAction() {
  return std::make_unique<DictAction>();
}

// The announcement mail: its text and optional subject are read like a settings-driven
// message of the key "Message|AdAction<name>%s", formatted with the name (the subject first
// with an empty caption), and mailed to the address "Internet|MAdvert".
void AnnounceFeature(std::string_view name) {
  std::string text, title;
  {
    // For the name "X" the base is "Message|AdActionX%s", and the keys with a backquote are read
    // relative to it. The block ends the base before the mail address is read.
    ScopedBase base(Format("Message|AdAction%s%%s", name));
    text = ReadString("`Text");
    title = ReadString("?`Title|%s");
  }
  // The subject is formatted twice: the first pass fills %s with nothing and turns %%s into %s,
  // which the second pass replaces by the name.
  SendMail(2, ReadString("Internet|MAdvert"), Format(Format(title, ""), name), Format(text, name), {});
}

}  // namespace qlet::app
