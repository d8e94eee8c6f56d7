/*
 * Checks that rumble haptics run without hardware and leave SDL as they found it, and that the
 * recording version keeps its impacts in order for other tests to read.
 */
#include "platform/standins/RecordingHaptics.h"
#include "platform/standins/SdlRumbleHaptics.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(SdlRumbleHaptics, WorksWithoutADisplayOrControllerAndReleasesWhatItInitialised) {
    // The earlier state is kept rather than assumed to be zero, since something else in the
    // process may have started the subsystem. SDL counts initialisations, so each instance must
    // give back exactly the one it took.
    const Uint32 before = SDL_WasInit(SDL_INIT_GAMECONTROLLER);
    {
        SdlRumbleHaptics outer;
        {
            SdlRumbleHaptics inner;
            inner.LightImpact();
            inner.MediumImpact();
            inner.HeavyImpact();
        }
        // The inner one's shutdown must not take the subsystem from under the outer one.
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        outer.HeavyImpact();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), before);
}

TEST(RecordingHaptics, RemembersImpactsInOrder) {
    RecordingHaptics haptics;
    // Calls go through the interface, as game code would make them, while the recorded list is
    // read from the concrete type.
    IHaptics& asInterface = haptics;
    asInterface.HeavyImpact();
    asInterface.LightImpact();
    asInterface.MediumImpact();
    asInterface.LightImpact();
    EXPECT_EQ(haptics.Calls(), (std::vector<HapticImpact>{HapticImpact::Heavy, HapticImpact::Light,
                                                          HapticImpact::Medium, HapticImpact::Light}));
    haptics.Clear();
    EXPECT_TRUE(haptics.Calls().empty());
}

} // namespace
} // namespace kw
