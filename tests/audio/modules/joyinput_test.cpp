// JoyInput against a joystick state with no device behind it (the machine has none): one output
// per axis, then per button, named from 0, following the state block by block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audiodata.h"
#include "audio/modules/joyinput.h"
#include "audio/outputpin.h"
#include "sdl/joystick.h"

namespace audio::modules {
namespace {

float valueOf(const OutputPin& pin) { return static_cast<const FloatData&>(*pin.data()).value; }

TEST(JoyInput, NamesOneFloatOutputPerAxisThenPerButton) {
    struct Case {
        int axes, buttons;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {2, 3, {"AXIS0", "AXIS1", "BUTTON0", "BUTTON1", "BUTTON2"}},
        {0, 1, {"BUTTON0"}},
        {1, 0, {"AXIS0"}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axes << " axes, " << c.buttons << " buttons");
        const sdl::SDLJoystick stick(c.axes, c.buttons, "test pad");
        JoyInput joy(stick);
        EXPECT_EQ(joy.label(), "JoyInput");
        std::vector<std::string> names;
        for (const OutputPin* pin : joy.outputs) {
            names.push_back(pin->name());
            EXPECT_NE(pin->data(), nullptr);
        }
        EXPECT_EQ(names, c.names);
        joy.processBlock(0);  // a device without axes or buttons still runs
    }
}

TEST(JoyInput, FollowsTheJoystickEveryBlock) {
    sdl::SDLJoystick stick(2, 2, "test pad");
    JoyInput joy(stick);
    joy.processBlock(0);
    EXPECT_EQ(valueOf(joy.axisOutput(0)), 0.0f);
    EXPECT_EQ(valueOf(joy.buttonOutput(1)), 0.0f);

    stick.setAxis(0, sdl::SDLJoystick::axisValue(-32768));
    stick.setAxis(1, 0.25f);
    stick.setButton(1, true);
    joy.processBlock(1);
    EXPECT_EQ(valueOf(joy.axisOutput(0)), sdl::SDLJoystick::axisValue(-32768));
    EXPECT_EQ(valueOf(joy.axisOutput(1)), 0.25f);
    EXPECT_EQ(valueOf(joy.buttonOutput(0)), 0.0f);
    EXPECT_EQ(valueOf(joy.buttonOutput(1)), 1.0f);

    stick.setButton(1, false);
    stick.setAxis(1, 1.0f);
    joy.processBlock(2);
    EXPECT_EQ(valueOf(joy.buttonOutput(1)), 0.0f);
    EXPECT_EQ(valueOf(joy.axisOutput(1)), 1.0f);
}

}  // namespace
}  // namespace audio::modules
