#pragma once

namespace holdvane {

// Each folder of the presentation describes its own types; `RegisterPresentationTypes` calls these in this order.
void RegisterAudioTypes();
void RegisterVisualsTypes();
void RegisterCamerasTypes();
void RegisterEffectsTypes();
void RegisterPerformanceTypes();

void RegisterPresentationTypes();

} // namespace holdvane
