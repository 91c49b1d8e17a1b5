#pragma once
// Laying a picture into a scrolling view, as the previews do.
#include "platform/ui/ScrollView.h"

// The view's client area as it is without the bars that its last layout needed.
inline CRect ClientWithoutScrollBars(const CScrollView& view) {
  CRect client;
  view.GetClientRect(&client);
  const CSize total = view.GetTotalSize();
  if (client.Width() < total.cx) client.right += GetSystemMetrics(SM_CXVSCROLL);
  if (client.Height() < total.cy) client.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return client;
}

// Lays a picture of `shown` pixels into the view's client area (as it is without the bars
// the last layout needed): centred on an axis where it fits with `least` on each side,
// else with `least` on each side, to be scrolled. Sets the view's scroll sizes; answers
// the margins.
inline CRect CentrePictureInView(CScrollView& view, CSize shown, CSize least) {
  const CRect client = ClientWithoutScrollBars(view);
  const auto margin = [](int room, int length, int atLeast) {
    return room - 2 * atLeast < length ? atLeast : (room - length) / 2;
  };
  CRect margins;
  margins.left = margins.right = margin(client.Width(), shown.cx, least.cx);
  margins.top = margins.bottom = margin(client.Height(), shown.cy, least.cy);
  view.SetScrollSizes(MM_TEXT, CSize(margins.left + shown.cx + margins.right, margins.top + shown.cy + margins.bottom));
  return margins;
}
