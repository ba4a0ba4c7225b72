#pragma once
// Which of the study features the player may be offered. While a feature is not built, no
// button, tab, key, hint or settings line leads to it; each offer asks its feature's question
// here and nothing else, so a feature's offers come back together, by themselves, when the
// feature turns its answer to true (and its tests then expect them).
//
// Each answer stands alone between blank lines, so two features landing at once do not touch
// the same lines.
namespace devezer::Features {

// Watch closely: the close study of a running or coming action (the I key outside the rise, the
// header's "Watch closely" / "Watch" tab, the side note's "Watch closely   I"), with its hand
// practice.
constexpr bool WatchClosely() { return true; }

// The bedside study before waking: the header's "Bedside" tab, the Wake hint "Click the cup,
// basin, chair or bed to explore.", the glow on the bedside parts and a click on one.
constexpr bool BedsideStudy() { return true; }

// The still picture: F9 takes one, develops it and saves it.
constexpr bool StillPicture() { return true; }

// The still picture's own controls (zoom, pan, refocus, its note) and the touch that takes one:
// the phone header's "Zoom" tab and the settings' "F9  Pause & zoom" and "Zoom / Pause and
// inspect" lines, which promise them.
constexpr bool StillControls() { return true; }

// The garment viewer: the study book's "Study four moments in 3D   I" on a garment step's page.
constexpr bool GarmentViewer() { return true; }

}  // namespace devezer::Features
