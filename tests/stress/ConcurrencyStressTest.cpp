/*
 * Drives one processor from four threads at once, for audio, automation, picture and state
 * loading, and editor reads, and checks that what each thread sees stays consistent. Session holds
 * the processor and the shared tools: Quotas keeps the four loops overlapping, and Findings
 * gathers problems for the test thread. The test loads the pictures and saves a state without one
 * before the threads start. After the joins it checks that the audio side reaches the published
 * mask, and that a fresh processor restored from the saved state builds the same one.
 */
#include "support/GifEncoder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace TestSupport;

namespace
{
// Failures seen on worker threads are collected and reported from the test thread once everything has joined:
// gtest's own bookkeeping is not ours to race on.
class Findings
{
public:
    void add(const std::string& what)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Only the first 20 messages are kept, so a fault repeated in each block does not flood
        // the report, while the count goes on and stays exact.
        if (list.size() < 20)
            list.push_back(what);
        ++count;
    }

    // Reads without the lock, as does summary, so call both only after the worker threads have
    // joined; the joins make their writes visible here.
    int total() const { return count; }

    std::string summary() const
    {
        std::string text;
        for (const auto& f : list)
            text += f + "\n";
        return text;
    }

private:
    std::mutex mutex;
    std::vector<std::string> list;
    int count = 0;
};

// Every thread keeps going until all of them have done their share, so their work overlaps from start to end.
class Quotas
{
public:
    // threadCount must equal the number of threads that call run. If it were higher, the count
    // would not be reached and each loop would go on to its cap.
    explicit Quotas(int threadCount) : threads(threadCount) {}

    // Runs step(i) until every thread's quota is met, or this thread's cap is hit.
    void run(const std::function<void(int)>& step, const std::function<bool(int)>& quotaMet, int cap)
    {
        bool counted = false;
        // A thread that has met its own quota keeps stepping until the others have met theirs,
        // which keeps up the load on them.
        for (int i = 0; i < cap && met.load() < threads; ++i)
        {
            step(i);
            // quotaMet receives the number of steps finished, hence i + 1. Once counted, a thread
            // must not add itself again, or it would stand in for one that is still behind.
            if (!counted && quotaMet(i + 1))
            {
                counted = true;
                met.fetch_add(1);
            }
        }
        // A thread stopped by its cap still reports in, otherwise the others would wait for it
        // until their own caps.
        if (!counted)
            met.fetch_add(1);
    }

private:
    const int threads;
    std::atomic<int> met{0};
};

// The first sample that is not a number in [-limit, limit], if any.
std::optional<float> outsideRange(const float* samples, int count, float limit)
{
    // The test is written as not-within-limit so that NaN is caught too: a comparison with NaN is
    // false, and the negation makes it true.
    for (int i = 0; i < count; ++i)
        if (!(std::abs(samples[i]) <= limit))
            return samples[i];
    return std::nullopt;
}

// What is wrong with a published snapshot; empty when it is whole.
std::string inconsistency(const TessarineProcessor::MaskSnapshot& s)
{
    // Both null means that no mask is published yet, which is a valid snapshot; only one of them
    // null is not.
    if ((s.grid == nullptr) != (s.mask == nullptr))
        return "grid and mask published apart";
    if (s.mask == nullptr)
        return {};

    const auto& m = *s.mask;
    // The product is taken in size_t to match the vector sizes it is compared with.
    const auto cells = static_cast<size_t>(m.columns) * static_cast<size_t>(m.rows);
    if (m.columns != ImageEngine::gridWidth || m.rows != ImageEngine::gridHeight || m.left.size() != cells ||
        m.right.size() != cells)
        return "mask of " + std::to_string(m.columns) + " x " + std::to_string(m.rows) + " with " +
               std::to_string(m.left.size()) + "/" + std::to_string(m.right.size()) + " gains";

    const auto& g = *s.grid;
    const auto pixels = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    // The grid must have the mask's dimensions as well as full planes, since a snapshot pairs a
    // mask with the picture it was made from.
    if (g.width != m.columns || g.height != m.rows || g.red.size() != pixels || g.green.size() != pixels ||
        g.blue.size() != pixels)
        return "grid does not match its mask";

    // Runs after the size checks and covers both gain sets and the three colour planes; the
    // negated range test reports NaN as well.
    for (const auto* plane : {&m.left, &m.right, &g.red, &g.green, &g.blue})
        for (const auto v : *plane)
            if (!(v >= 0.0f && v <= 1.0f))
                return "value " + std::to_string(v) + " outside [0, 1]";
    return {};
}

std::vector<std::pair<juce::String, juce::MemoryBlock>> makePictures()
{
    juce::Image ellipse(juce::Image::ARGB, 30, 20, true);
    {
        // The inner scope ends the drawing context before the image is encoded further down.
        juce::Graphics g(ellipse);
        g.fillAll(juce::Colours::navy);
        g.setColour(juce::Colours::yellow);
        g.fillEllipse(4.0f, 2.0f, 20.0f, 16.0f);
    }
    const auto gradient = [](juce::Graphics& g)
    {
        g.setGradientFill({juce::Colours::red, 0.0f, 0.0f, juce::Colours::cyan, 48.0f, 40.0f, false});
        g.fillAll();
    };
    const auto stripes = [](juce::Graphics& g)
    {
        g.setColour(juce::Colours::white);
        for (int y = 0; y < 90; y += 6)
            g.fillRect(0, y, 7, 3);
    };
    return {{"half.png", upperHalfWhitePng()},
            {"gradient.jpg", makePicture(48, 40, gradient, true)},
            {"ellipse.gif", TestGif::encode(ellipse)},
            {"stripes.png", makePicture(7, 90, stripes, false, true)}};
}

// One processor driven the way a host, its automation, a user and an open editor drive it, each on its own
// thread.
struct Session
{
    // The sine in playAudio stays within this amplitude, so readLikeAnEditor can use it as the
    // upper limit for input peaks and input tap samples.
    static constexpr float inputAmplitude = 0.5f;

    TessarineProcessor processor;
    // Built from the processor's feed, so it has to be declared after the processor; it is then
    // also destroyed first.
    EditorFeed::TapReader editorReadsTheTaps{processor.editorFeed()};
    const std::vector<std::pair<juce::String, juce::MemoryBlock>> pictures = makePictures();
    // Filled by the test before the threads start and only read after that, so it needs no lock.
    juce::MemoryBlock pictureless;
    FakePlayHead head;
    Findings findings;
    // One for each thread the test starts: audio, automation, intake and editor.
    Quotas quotas{4};

    // Plain ints are enough for these three counters, because each is used by a single thread
    // while the threads run and read by the test only after the joins.
    int pickUps = 0;      // audio thread
    int refusals = 0;     // intake thread
    int versionsSeen = 0; // editor thread

    void playAudio()
    {
        // The block size changes from call to call, down to a single sample, and 512 is the
        // largest.
        const int sizes[] = {512, 64, 333, 512, 1};
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        auto lastVersion = processor.audioMaskVersion();
        long long sample = 0;
        const auto step = [&](int b)
        {
            const auto n = sizes[b % 5];
            // The last argument keeps the memory already allocated. The buffer starts at 512
            // samples, so switching between these sizes does not allocate on the audio thread.
            buffer.setSize(2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // The sample counter wraps at 100000 before the float conversion, which keeps
                    // the phase precise on long runs. The wave jumps at the wrap but stays within
                    // its amplitude.
                    const auto t = static_cast<float>((sample + i) % 100000);
                    buffer.setSample(c, i, inputAmplitude * std::sin(0.013f * t + static_cast<float>(c)));
                }
            // Plays for 600 blocks and stops for 200, so blocks 600 to 799 are the first stopped
            // stretch.
            head.playing = (b / 200) % 4 != 3;
            // Converts samples at 48 kHz to quarter notes: at 120 beats per minute, 48000 samples
            // make 48000 * 120 / 2880000 = 2.
            head.ppq = static_cast<double>(sample) * head.bpm / (60.0 * 48000.0);
            processor.processBlock(buffer, midi);
            sample += n;

            for (int c = 0; c < 2; ++c)
                if (const auto bad = outsideRange(buffer.getReadPointer(c), n, 1.0f))
                    findings.add("block " + std::to_string(b) + ": output sample " + std::to_string(*bad));

            // Read after the block, so that a mask taken up during processBlock is counted with
            // that block.
            const auto version = processor.audioMaskVersion();
            if (version < lastVersion)
                findings.add("audio went back from mask " + std::to_string(lastVersion) + " to " +
                             std::to_string(version));
            if (version != lastVersion)
                ++pickUps;
            lastVersion = version;
        };
        // Asks for ten mask changes as well as 3000 blocks, so that masks are really swapped while
        // audio runs.
        quotas.run(
            step, [&](int blocks) { return blocks >= 3000 && pickUps >= 10; }, 20000);
    }

    void automate()
    {
        const auto step = [&](int i)
        {
            // The treatment changes each round and the distortion every third, with cycles of 7
            // and 24 rounds, so the same pair of phases returns only after 168 rounds.
            setParameter(processor, "treatment", static_cast<float>(i % 7));
            setParameter(processor, "distortion", static_cast<float>((i / 3) % 8));
            // Groups as (i % 41) * 5 - 100, which sweeps from -100 to 100 in steps of 5.
            setParameter(processor, "gray_bright", static_cast<float>(i % 41 * 5 - 100));
            setParameter(processor, "dist_seed", static_cast<float>(i % 100));
            setParameter(processor, "glitch_corrupt", static_cast<float>(i % 11) / 10.0f);
            setParameter(processor, "mirror_h", static_cast<float>(i % 2));
            setParameter(processor, "mix", static_cast<float>(i % 5) / 4.0f);
            setParameter(processor, "depth", static_cast<float>(i % 3) / 2.0f);
            setParameter(processor, "scan_rate", 0.02f + static_cast<float>(i % 9) * 0.45f);
            setParameter(processor, "scan_sync", static_cast<float>((i / 50) % 2));
            setParameter(processor, "mask_mode", static_cast<float>((i / 20) % 2));
            setParameter(processor, "fx_delay_time", 1.0f + static_cast<float>(i % 30) * 50.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
        quotas.run(
            step, [](int rounds) { return rounds >= 1000; }, 50000);
    }

    // Pictures dropped on the editor, broken files, and the host saving and restoring the session.
    void loadPicturesAndStates()
    {
        // The bytes begin with a GIF signature but hold no image; 35 is the length of the text
        // without its terminating zero.
        const juce::MemoryBlock broken("GIF89a and nothing after the header", 35);
        juce::MemoryBlock state;
        const auto step = [&](int i)
        {
            const auto& [name, bytes] = pictures[static_cast<size_t>(i) % pictures.size()];
            // Only this thread changes the picture once the threads run, so the bytes held now
            // must still be there after either state restore below.
            const auto held = processor.getImageBytes();
            // There are four pictures and five cases, and the two counts share no factor, so each
            // picture meets each case once every 20 rounds.
            switch (i % 5)
            {
            case 0:
            case 1:
                if (const auto error = processor.loadPicture(bytes, name); error.isNotEmpty())
                    findings.add(name.toStdString() + " refused: " + error.toStdString());
                else if (processor.getImageName() != name || processor.getImageBytes() != bytes)
                    findings.add("loaded " + name.toStdString() + " but hold " +
                                 processor.getImageName().toStdString());
                break;
            case 2:
                if (processor.loadPicture(broken, "broken.gif").isEmpty())
                    findings.add("broken bytes accepted");
                else
                    ++refusals;
                break;
            case 3:
                processor.getStateInformation(state);
                processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                if (state.isEmpty() || processor.getImageBytes() != held)
                    findings.add("restoring our own state changed the picture");
                break;
            default:
                // This state carries settings but no picture, so the restore may change parameters
                // while the picture has to stay.
                processor.setStateInformation(pictureless.getData(), static_cast<int>(pictureless.getSize()));
                if (processor.getImageBytes() != held)
                    findings.add("a state without a picture replaced ours");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        quotas.run(
            step, [](int rounds) { return rounds >= 200; }, 10000);
    }

    void readLikeAnEditor()
    {
        // The starting point for the version checks, taken before the loop so that the first step
        // already has something to compare with.
        auto last = processor.maskSnapshot();
        std::array<float, 2> lastInputPeak{};
        std::array<float, 2> lastOutputPeak{};
        std::vector<float> ring(2048);
        const auto step = [&](int)
        {
            const auto snapshot = processor.maskSnapshot();
            if (snapshot.version < last.version)
                findings.add("snapshot went back from version " + std::to_string(last.version) + " to " +
                             std::to_string(snapshot.version));
            // A version number stands for one mask, so an equal version with a different mask
            // pointer means the two were not published together.
            if (snapshot.version == last.version && snapshot.mask != last.mask)
                findings.add("version " + std::to_string(snapshot.version) + " names two masks");
            if (snapshot.version != last.version)
            {
                ++versionsSeen;
                // The full scan of gains and colours runs only when the version is new, which
                // keeps the repeated reads cheap.
                if (const auto why = inconsistency(snapshot); !why.empty())
                    findings.add("version " + std::to_string(snapshot.version) + ": " + why);
            }
            last = snapshot;

            const auto position = processor.editorFeed().scanPosition.load();
            if (!(position >= 0.0f && position <= 1.0f))
                findings.add("scan position " + std::to_string(position));

            // Nothing here resets the peaks, so they can only rise.
            for (size_t c = 0; c < 2; ++c)
            {
                const auto in = processor.editorFeed().inputPeak[c].load();
                const auto out = processor.editorFeed().outputPeak[c].load();
                // Each peak must be at least its last value and no more than its limit; the
                // negated form also reports NaN.
                if (!(in >= lastInputPeak[c] && in <= inputAmplitude) ||
                    !(out >= lastOutputPeak[c] && out <= 1.0f))
                    findings.add("peaks in " + std::to_string(in) + ", out " + std::to_string(out));
                lastInputPeak[c] = in;
                lastOutputPeak[c] = out;
            }

            for (const auto* tap : {&processor.editorFeed().inputTap, &processor.editorFeed().outputTap})
            {
                const auto index = tap->writeIndex();
                if (index < 0 || index >= AnalysisRing::size)
                    findings.add("ring index " + std::to_string(index));
                // Copies samples out while the audio thread goes on writing, which is the overlap
                // this check is after.
                tap->readLatest(ring.data(), static_cast<int>(ring.size()));
                // Input samples are bounded by the test signal, output samples by full scale.
                const auto limit = tap == &processor.editorFeed().inputTap ? inputAmplitude : 1.0f;
                if (const auto bad = outsideRange(ring.data(), static_cast<int>(ring.size()), limit))
                    findings.add("ring sample " + std::to_string(*bad));
            }

            // The test loads a picture before this thread starts, so name and bytes must be
            // present at each read, even in the middle of a load.
            if (processor.getImageName().isEmpty() || processor.getImageBytes().isEmpty())
                findings.add("the picture went missing");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // Needs ten new versions as well as 1000 reads, so that inconsistency has looked at masks
        // published during the run.
        quotas.run(
            step, [&](int reads) { return reads >= 1000 && versionsSeen >= 10; }, 20000);
    }
};

TEST(ConcurrencyStressTest, AudioAutomationPicturesStateAndEditorReadsRunTogether)
{
    Session session;
    auto& processor = session.processor;

    // Loading the pictures one at a time first shows that each is accepted without any contention,
    // and leaves a picture and a mask in place for the threads.
    for (const auto& [name, bytes] : session.pictures)
    {
        ASSERT_EQ(processor.loadPicture(bytes, name), "") << name;
        ASSERT_TRUE(processor.waitForMask(10000));
    }
    {
        // Another instance's settings, without a picture: restoring it must keep ours.
        TessarineProcessor other;
        setParameter(other, "treatment", 3.0f);
        setParameter(other, "distortion", 6.0f);
        setParameter(other, "mask_mode", 1.0f);
        other.getStateInformation(session.pictureless);
    }
    for (const auto* id : {"fx_drive_on", "fx_delay_on", "fx_reverb_on", "fx_eq_on", "fx_delay_sync"})
        setParameter(processor, id, 1.0f);
    // 512 matches the largest block that playAudio sends.
    prepare(processor, 48000.0, 2, 512);
    processor.setPlayHead(&session.head);

    // The threads work on the local session through a plain pointer, so all four must be joined
    // before it goes out of scope.
    std::thread audio(&Session::playAudio, &session);
    std::thread automation(&Session::automate, &session);
    std::thread intake(&Session::loadPicturesAndStates, &session);
    std::thread editor(&Session::readLikeAnEditor, &session);
    audio.join();
    automation.join();
    intake.join();
    editor.join();

    EXPECT_EQ(session.findings.total(), 0) << session.findings.summary();
    EXPECT_GE(session.pickUps, 10);
    EXPECT_GE(session.versionsSeen, 10);
    // Shows that the broken file was really tried and turned away, since an intake thread that
    // never got that far would leave no findings either.
    EXPECT_GT(session.refusals, 0);

    // A notification that lands after the worker has read its request makes one more, identical rebuild, so
    // the audio side is caught up once the worker has gone quiet.
    ASSERT_TRUE(processor.waitForMask(30000));
    juce::AudioBuffer<float> block(2, 64);
    juce::MidiBuffer midi;
    bool caughtUp = false;
    // The audio side takes up a mask only while blocks are processed, so the test has to keep
    // sending them. 500 tries with 10 ms pauses allow about five seconds.
    for (int attempt = 0; attempt < 500 && !caughtUp; ++attempt)
    {
        // processBlock writes its output into the same buffer, so it is cleared to feed silence
        // each time.
        block.clear();
        processor.processBlock(block, midi);
        caughtUp = processor.audioMaskVersion() == processor.maskSnapshot().version;
        if (!caughtUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The play head is declared after the processor in Session and is destroyed before it, so the
    // processor must let go of the pointer first.
    processor.setPlayHead(nullptr);
    EXPECT_TRUE(caughtUp) << "audio plays mask " << processor.audioMaskVersion() << ", published "
                          << processor.maskSnapshot().version;

    // No request got lost on the way: the published mask is the one the final picture and settings make.
    const auto published = processor.maskSnapshot();
    // Stops the test here if there is no mask, because the comparisons below dereference it.
    ASSERT_NE(published.mask, nullptr);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    // A new processor has no history of overlapping requests, so the mask it builds from the saved
    // state is the reference.
    TessarineProcessor fresh;
    fresh.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_TRUE(fresh.waitForMask(30000));
    const auto expected = fresh.maskSnapshot();
    ASSERT_NE(expected.mask, nullptr);
    // The gains are compared exactly, without a tolerance: the same picture and settings have to
    // give the same mask.
    EXPECT_EQ(published.mask->left, expected.mask->left);
    EXPECT_EQ(published.mask->right, expected.mask->right);
}
} // namespace
