// The title story's panels (MainPanel.convo) by what each one says, in the
// order the story shows them; the last is never shown by the story itself.
#pragma once
#include "frontend/main_panel.h"
#include "platform/slots.h"

enum class StoryPanel {
  Hello,
  Rumble,
  WhatToMake,
  Pizza,
  Dough,
  Rolling,
  Vegetables,
  Cheese,
  Chicken,
  Oven,
  CookTogether,
  OffToStalls,
};
template <>
struct Slots<StoryPanel> : InField<MainPanel, &MainPanel::convo> {
  static constexpr const char* names[] = {"convo0", "convo1", "convo2", "convo3", "convo4",  "convo5",
                                          "convo6", "convo7", "convo8", "convo9", "convo10", "convo11"};
};
