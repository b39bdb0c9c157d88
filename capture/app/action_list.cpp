/*
 * Builds the full list of actions in which the menu code looks up the action named by each
 * settings item. An item's place in the popup comes from its settings key, not from the order
 * here. Only the first action receives the command sink.
 */
#include "capture/app/capture_actions.h"
#include "capture/app/copy_save_actions.h"
#include "capture/app/program_actions.h"
#include "capture/app/text_actions.h"

namespace qlet::app {

CaptureActions MakeCaptureActions(const CommandSink& sink) {
  CaptureActions actions;
  actions.push_back(MakeControlAction(sink));
  actions.push_back(MakeCopyAction());
  actions.push_back(MakeFontexAction(SystemTextActions()));
  actions.push_back(MakeSearchAction());
  actions.push_back(MakeInetBrowseAction());
  actions.push_back(MakeInetMailAction());
  actions.push_back(MakeCountAction(SystemTextActions()));
  actions.push_back(MakeSumAction(SystemTextActions()));
  actions.push_back(MakeEmailAction(SystemTextActions()));
  actions.push_back(MakeSaveAction());
  actions.push_back(MakeAdAction());
  actions.push_back(MakeDictAction());
  return actions;
}

}  // namespace qlet::app
