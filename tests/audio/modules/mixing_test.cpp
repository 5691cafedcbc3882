// Sums, mixers, converters, panners and Xor: what reaches each side, at what gain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "audio/errors.h"
#include "audio/modules/channelmodule.h"
#include "audio/modules/rig.h"

namespace audio {
namespace {

using namespace support;

// Connects known signals to modules that add, scale, convert or place channels and compares their
// output with the same arithmetic done by hand. Rigs are built by module name and run for whole
// blocks of 64 samples, and expected values are recomputed from the sample index. For PsychoPanner
// the gain and delay are measured from an impulse. The last test puts two threads on one module,
// one running blocks while the other rebuilds its pins. H is one over the square root of two, the
// gain of each side at the centre of a constant-power pan.
constexpr float H = 0.70710677f;

// A stereo test signal whose sides differ in frequency, phase and amplitude, so swapped or blended
// sides show up. It depends on n alone, which lets a test recompute any sample.
std::pair<float, float> lr(long n) {
    return {static_cast<float>(std::sin(0.01 * n)), static_cast<float>(0.5 * std::cos(0.003 * n))};
}

TEST(Channels, SumsProductsAndFloatMixes) {
    struct Case {
        const char* module;
        int channels;
        std::vector<std::pair<std::string, float>> constants;
        float expected;
        const char* label;
    };
    // Unconnected channels count as the neutral value: 0 in a sum, 1 in a product. A channel
    // without a gain has gain 1, so the first FloatMixer row is 2 * 0.25 + 3 = 3.5.
    const Case cases[] = {
        {"Adder", 2, {}, 0.0f, "+"},
        {"Adder", 3, {{"CH0", 1.5f}, {"CH2", -4.0f}}, -2.5f, "+"},
        {"Multiplier", 2, {}, 1.0f, "x"},
        {"Multiplier", 3, {{"CH1", 3.0f}, {"CH2", -0.5f}}, -1.5f, "x"},
        {"FloatMixer", 2, {{"CH0", 2.0f}, {"GAIN0", 0.25f}, {"CH1", 3.0f}}, 3.5f, "fmix"},
        {"FloatMixer", 2, {{"GAIN0", 5.0f}}, 0.0f, "fmix"},  // a gain without its channel adds nothing
        {"Adder", 0, {}, 0.0f, "+"},
        {"Multiplier", 0, {}, 1.0f, "x"},
        {"FloatMixer", -3, {}, 0.0f, "fmix"},
    };
    for (const Case& c : cases) {
        Rig rig(c.module, {std::to_string(c.channels)});
        for (const auto& [pin, value] : c.constants) rig.constant(pin, value);
        EXPECT_EQ(rig.run(1)[0], c.expected) << c.module << " with " << c.channels << " channels";
        EXPECT_EQ(rig.module->label(), c.label);
        EXPECT_EQ(rig.module->parameterValue(0), Parameter::integer(std::max(c.channels, 0)));
    }
}

TEST(Channels, ChannelsRebuildsThePinsInOrderAndDropsConnections) {
    Rig rig("Mixer");
    rig.signal("CH1", [](long) { return 1.0f; });
    auto names = [&] {
        std::string s;
        for (const InputPin* in : rig.module->inputs) s += in->name() + " ";
        return s;
    };
    EXPECT_EQ(names(), "CH0 GAIN0 CH1 GAIN1 ");
    EXPECT_EQ(rig.module->inputs[0]->typeDisplay(), "float | audio | void");
    rig.module->setParameter("CHANNELS", Parameter::integer(3));
    EXPECT_EQ(names(), "CH0 GAIN0 CH1 GAIN1 CH2 GAIN2 ");
    // Were CH1 still fed, its constant 1 would show here as a peak of 1.
    EXPECT_EQ(peak(rig.run(1)), 0.0f) << "the old connection is gone";
    rig.module->setParameter("CHANNELS", Parameter::integer(0));
    EXPECT_EQ(names(), "");
    EXPECT_EQ(peak(rig.run(1)), 0.0f);
    EXPECT_THROW(rig.module->input("CH0"), NoSuchPinError);
    EXPECT_THROW(rig.module->setParameter("CHANNELS", Parameter::integer(1 << 30)), AudioError);
    EXPECT_EQ(names(), "") << "a refused count leaves the pins as they were";
    // Even a whole number is refused when it comes as a real; the parameter takes an integer.
    EXPECT_THROW(rig.module->setParameter("CHANNELS", Parameter::real(2.0f)), BadArgumentForParameter);
}

TEST(Channels, MixerScalesEachChannelByItsGain) {
    Rig rig("Mixer");
    rig.constant("CH0", 0.5f).signal("GAIN0", [](long n) { return 0.01f * n; });
    rig.signal("CH1", [](long n) { return n % 2 ? 1.0f : -1.0f; }).constant("GAIN1", 0.1f);
    const auto y = rig.run(2);
    for (std::size_t n = 0; n < y.size(); ++n) {
        // Traced: sample 2 is 0.5 * 0.02 - 0.1 = -0.09, sample 3 is 0.5 * 0.03 + 0.1 = 0.115. Two
        // blocks let the gain ramp run on over the block edge.
        ASSERT_FLOAT_EQ(y[n], 0.5f * 0.01f * n + (n % 2 ? 0.1f : -0.1f)) << n;
    }
}

TEST(Channels, StereoMixerPlacesMonoWithAStereoGain) {
    Rig rig("StereoMixer", {"3"});
    rig.signal("CH0", [](long) { return 1.0f; }).stereo("GAIN0", [](long) { return std::pair{0.2f, 0.8f}; });
    rig.stereo("CH1", lr);                                                  // stereo, gain 1
    rig.constant("CH2", 0.5f).signal("GAIN2", [](long) { return -1.0f; });  // float level, audio gain
    EXPECT_EQ(rig.module->label(), "smix");
    const auto [left, right] = rig.runStereo(2);
    for (std::size_t n = 0; n < left.size(); ++n) {
        const auto [l, r] = lr(static_cast<long>(n));
        // CH0 gives its gain pair, 0.2 and 0.8, CH1 passes as it is, and CH2 adds 0.5 * -1 to both
        // sides.
        ASSERT_FLOAT_EQ(left[n], 0.2f + l - 0.5f) << n;
        ASSERT_FLOAT_EQ(right[n], 0.8f + r - 0.5f) << n;
    }
}

TEST(Channels, StereoMixerMonoChannelsBeforeAndAfterAStereoOne) {
    // Mono channels at constant gains reach both sides alike, whether or not a stereo channel
    // comes between them and sets the sides apart.
    const auto ramp = [](long n) { return 0.001f * static_cast<float>(n); };
    const auto alternating = [](long n) { return n % 2 ? 0.25f : -0.75f; };
    for (const bool withStereo : {false, true}) {
        Rig rig("StereoMixer", {"4"});
        rig.signal("CH0", ramp).constant("GAIN0", 0.5f);
        rig.signal("CH1", alternating);  // no gain: 1
        // In the other pass CH2 stays unconnected and adds nothing. CH3 follows it, so a mono
        // channel is also added after the sides have parted.
        if (withStereo) rig.stereo("CH2", lr);
        rig.signal("CH3", ramp).constant("GAIN3", -2.0f);
        const auto [left, right] = rig.runStereo(2);
        for (std::size_t n = 0; n < left.size(); ++n) {
            const auto i = static_cast<long>(n);
            // Traced at sample 100, where the ramp is 0.1: 0.05 - 0.75 - 0.2 = -0.9.
            const float mono = 0.5f * ramp(i) + alternating(i) - 2.0f * ramp(i);
            const auto [l, r] = withStereo ? lr(i) : std::pair{0.0f, 0.0f};
            ASSERT_NEAR(left[n], mono + l, 1e-6f) << (withStereo ? "with" : "without") << " stereo, sample " << n;
            ASSERT_NEAR(right[n], mono + r, 1e-6f) << (withStereo ? "with" : "without") << " stereo, sample " << n;
        }
    }
}

TEST(Routing, ConvertersKeepEverySample) {
    Rig doubler("Doubler");
    doubler.signal("IN", [](long n) { return 0.001f * n; });
    const auto [dl, dr] = doubler.runStereo(1);
    EXPECT_EQ(dl, dr);
    EXPECT_EQ(dl[7], 0.007f);
    EXPECT_EQ(doubler.module->label(), "d");

    Rig merger("Merger");
    merger.signal("LEFT", [](long) { return 0.25f; }).signal("RIGHT", [](long) { return -0.75f; });
    const auto [ml, mr] = merger.runStereo(1);
    EXPECT_EQ(ml[0], 0.25f);
    EXPECT_EQ(mr[63], -0.75f);
    EXPECT_EQ(merger.module->label(), "Merge");

    Rig splitter("Splitter");
    splitter.stereo("IN", lr);
    EXPECT_EQ(splitter.module->label(), "Split");
    const auto left = splitter.run(1, "LEFT");
    // run() did block 0 and returned LEFT; this call does block 1, so RIGHT sample 5 is number 64
    // + 5 = 69 of the signal.
    splitter.module->processBlock(1);
    EXPECT_EQ(left[5], lr(5).first);
    EXPECT_EQ(static_cast<const AnalogData&>(*splitter.module->output("RIGHT").data()).samples[5], lr(69).second);
}

TEST(Routing, MidSideRoundTripIsLossless) {
    Rig enc("MSEnc");
    enc.stereo("IN", lr);
    auto dec = ModuleFactory::create("MSDec");
    dec->input("M").connect(enc.module->output("M").data());
    dec->input("S").connect(enc.module->output("S").data());
    EXPECT_EQ(dec->output("IN").typeDisplay(), "stereo");
    for (int t = 0; t < 4; ++t) {
        // Only the decoder is called. It brings the encoder to the same block, as the checks of
        // mid and side below show.
        dec->processBlock(t);
        const auto& out = static_cast<const StereoAnalogData&>(*dec->output("IN").data());
        const auto& mid = static_cast<const AnalogData&>(*enc.module->output("M").data());
        const auto& side = static_cast<const AnalogData&>(*enc.module->output("S").data());
        for (int i = 0; i < BLOCK_SIZE; ++i) {
            const auto [l, r] = lr(t * 64 + i);
            ASSERT_NEAR(mid.samples[i], (l + r) * H, 1e-6f);
            ASSERT_NEAR(side.samples[i], (l - r) * H, 1e-6f);
            // (mid + side) * H is 2 * H * H * l, and 2 * H * H is 1, so l comes back up to
            // rounding; the difference gives r likewise.
            ASSERT_NEAR(out.left[i], l, 1e-6f);
            ASSERT_NEAR(out.right[i], r, 1e-6f);
        }
    }
}

TEST(Panning, SimplePannerGainsAreConstantPower) {
    struct Case {
        float pan, left, right;
    };
    // The gains are the cosine and sine of (pan + 1) * pi / 4: 0.5 gives 67.5 degrees, so 0.3827
    // and 0.9239, whose squares add up to 1.
    for (const Case c : {Case{-1, 1, 0}, Case{0, H, H}, Case{1, 0, 1}, Case{0.5f, 0.38268343f, 0.9238795f}}) {
        Rig rig("SimplePanner");
        rig.stereo("IN", [](long) { return std::pair{1.0f, 1.0f}; }).constant("PAN", c.pan);
        const auto [l, r] = rig.runStereo(1);
        EXPECT_NEAR(l[0], c.left, 1e-6f) << "PAN " << c.pan;
        EXPECT_NEAR(r[0], c.right, 1e-6f) << "PAN " << c.pan;
        EXPECT_EQ(rig.module->label(), "Pan");
    }
    // An audio PAN moves per sample.
    Rig sweep("SimplePanner");
    sweep.stereo("IN",
                 [](long) {
                     return std::pair{1.0f, 1.0f};
                 })
        .signal("PAN", [](long n) { return n < 32 ? -1.0f : 1.0f; });
    // The switch at sample 32 falls inside the block, so one pan value per block could not give
    // both ends right.
    const auto [l, r] = sweep.runStereo(1);
    EXPECT_NEAR(l[0], 1.0f, 1e-6f);
    EXPECT_NEAR(r[63], 1.0f, 1e-6f);
    EXPECT_NEAR(l[63], 0.0f, 1e-6f);
}

TEST(Panning, StereoRotaterTurnsTheImage) {
    struct Case {
        float angle;
        std::pair<float, float> (*expected)(float l, float r);
    };
    // A turn by a gives l * cos a - r * sin a on the left and l * sin a + r * cos a on the right;
    // a quarter turn is therefore (-r, l).
    const Case cases[] = {
        {0.0f,
         [](float l, float r) {
             return std::pair{l, r};
         }},
        {std::numbers::pi_v<float> / 2,
         [](float l, float r) {
             return std::pair{-r, l};
         }},
        {std::numbers::pi_v<float>,
         [](float l, float r) {
             return std::pair{-l, -r};
         }},
    };
    for (const Case& c : cases) {
        Rig rig("StereoRotater");
        rig.stereo("IN", lr).constant("ANGLE", c.angle);
        const auto [left, right] = rig.runStereo(2);
        for (std::size_t n = 0; n < left.size(); ++n) {
            const auto [l, r] = lr(static_cast<long>(n));
            const auto [el, er] = c.expected(l, r);
            ASSERT_NEAR(left[n], el, 1e-6f) << "angle " << c.angle;
            ASSERT_NEAR(right[n], er, 1e-6f) << "angle " << c.angle;
        }
    }
}

// Impulse response of a PsychoPanner at `pan`: the centre of mass of each side and its sum.
struct Arrival {
    double left, right, leftGain, rightGain;
};
Arrival psychoArrival(float pan) {
    Rig rig("PsychoPanner");
    rig.signal("IN", [](long n) { return n == 0 ? 1.0f : 0.0f; }).constant("PAN", pan);
    const auto [l, r] = rig.runStereo(40);
    // The centre of mass is the delay whatever the gain: an impulse of 0.5 at sample 36 has a
    // moment of 18, and 18 / 0.5 = 36.
    auto centre = [](const std::vector<float>& y, double& sum) {
        double moment = 0;
        sum = 0;
        for (std::size_t n = 0; n < y.size(); ++n) {
            sum += y[n];
            moment += y[n] * static_cast<double>(n);
        }
        return moment / sum;
    };
    Arrival a{};
    a.left = centre(l, a.leftGain);
    a.right = centre(r, a.rightGain);
    return a;
}

TEST(Panning, PsychoPannerDelaysAndAttenuatesTheFarEar) {
    const double base = 0.00082058826 * 44100;  // 36.19 samples
    const Arrival centre = psychoArrival(0.0f);
    // The bands sum back to the input, so the impulse's area is the gain and its centre the
    // delay (the low-pass adds its own group delay to both sides alike).
    const float centreGain = 0.9683772f * H + 0.0316228f;
    // The gain runs from a floor of 0.0316228, which is -30 dB, up to 1; with H as the pan gain it
    // comes to 0.6847 + 0.0316 = 0.7164.
    EXPECT_NEAR(centre.leftGain, centreGain, 1e-4);
    EXPECT_NEAR(centre.rightGain, centreGain, 1e-4);
    EXPECT_NEAR(centre.left, centre.right, 1e-6);
    EXPECT_NEAR(centre.left, base, 0.01);

    for (const float pan : {0.05f, 0.1f, 0.5f, 1.0f, 4.0f}) {
        const Arrival a = psychoArrival(pan);
        EXPECT_GT(a.left, a.right) << "PAN " << pan << ": the right ear hears it first";
        EXPECT_LT(a.leftGain, a.rightGain) << "PAN " << pan;
        // Negating the pan must swap the ears, so left is compared with right.
        const Arrival mirror = psychoArrival(-pan);
        EXPECT_NEAR(mirror.left, a.right, 1e-3) << pan;
        EXPECT_NEAR(mirror.rightGain, a.leftGain, 1e-4) << pan;
    }
    const Arrival hard = psychoArrival(1.0f);
    EXPECT_NEAR(hard.leftGain, 0.0316228, 1e-4) << "the far ear keeps -30 dB";
}

TEST(Xor, IdenticalInputsCancelAndOneInputIsQuantised) {
    Rig same("Xor");
    // Equal inputs give equal codes, and a code XORed with itself is 0.
    same.signal("CH0", [](long n) { return static_cast<float>(std::sin(0.1 * n)); });
    same.signal("CH1", [](long n) { return static_cast<float>(std::sin(0.1 * n)); });
    EXPECT_EQ(peak(same.run(4)), 0.0f);
    EXPECT_EQ(same.module->label(), "Xor");

    struct Case {
        float in, out;
    };
    // Samples become signed 32-bit codes and come back times 2 to the power -31. -1 is exactly the
    // smallest code, but 1 would need 2147483648, one above the largest. NaN becomes code 0.
    const Case cases[] = {
        {0.5f, 0.5f},
        {-0.25f, -0.25f},
        {0.0f, 0.0f},
        {-1.0f, -1.0f},
        {1.0f, 2147483647 * 4.656612875245797e-10f},  // full scale clamps to the largest code
        {3.0f, 2147483647 * 4.656612875245797e-10f},
        {-3.0f, -1.0f},
        {NAN, 0.0f},
    };
    for (const Case& c : cases) {
        Rig one("Xor");
        // CH0 is left open and acts as code 0, so the XOR leaves the other code unchanged.
        one.signal("CH1", [v = c.in](long) { return v; });
        EXPECT_EQ(one.run(1)[0], c.out) << c.in;
    }
    Rig none("Xor");
    EXPECT_EQ(peak(none.run(1)), 0.0f);
}

TEST(Stress, ChannelsRebuiltWhileBlocksRun) {
    // The audio thread pulls blocks while the control thread keeps changing the channel count and
    // connecting the new pins; with AddressSanitizer or ThreadSanitizer this shows any pin array
    // read while it is rebuilt.
    Rig rig("StereoMixer");
    // Lives until after the join, since the audio thread may read it while blocks run.
    FloatData level;
    level.value = 0.5f;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        for (int t = 0; !stop.load(); ++t) {
            rig.module->processBlock(t);
            blocks.fetch_add(1);
        }
    });
    // Driven by counts, so a loaded machine only makes it slower; the clock only guards a hang.
    constexpr int minChanges = 2000;
    constexpr int minBlocks = 200;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int changes = 0;
    // Goes on until both counts are met or the 60 seconds run out; in the second case the checks
    // after the join report the shortfall and the test does not hang.
    for (; (changes < minChanges || blocks.load() < minBlocks) && std::chrono::steady_clock::now() < guard; ++changes) {
        rig.module->setParameter("CHANNELS", Parameter::integer(changes % 7));
        // With 0 channels there is no CH0, and asking for it would throw.
        if (changes % 7 > 0) rig.module->input("CH0").connect(&level);
    }
    // The audio loop ends only on this flag, so it has to be set before the join.
    stop.store(true);
    audio.join();
    EXPECT_GE(changes, minChanges);
    EXPECT_GE(blocks.load(), minBlocks);
}

}  // namespace
}  // namespace audio
