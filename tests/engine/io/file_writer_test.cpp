/*
 * Tests that files queued with FileWriter::write reach the disk in the right order, and that a
 * failed write is reported correctly. Each test works in its own temporary folder, queues writes,
 * calls flush() or ends the writer, then reads the files back. Write faults and the log sink are
 * set through engine-wide functions, so the fixture resets both after each test.
 */
#include "engine/io/file_writer.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace {

namespace fs = std::filesystem;

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "bv_writer_XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX inside the buffer it is given, so it needs a
        // writable string.
        dir = ::mkdtemp(tmpl.data());
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
    }
    void TearDown() override {
        engine::injectWriteFaultForTests(engine::WriteFault::None);
        engine::setLogSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(FileWriterTest, WritesInOrderAndTheNewestBytesOfAFileComeLast) {
    engine::FileWriter w;
    for (int i = 0; i < 200; ++i) {
        w.write(dir / "a", "a" + std::to_string(i));
        // The last multiple of 3 below 200 is 198, hence "b198" below.
        if (i % 3 == 0) w.write(dir / "b", "b" + std::to_string(i));
    }
    w.flush();
    EXPECT_EQ(engine::readAll(dir / "a").value_or(""), "a199");
    EXPECT_EQ(engine::readAll(dir / "b").value_or(""), "b198");
    EXPECT_FALSE(w.takeFailure(dir / "a"));
}

TEST_F(FileWriterTest, AFailedWriteIsReportedOnceAndANewerWriteClearsIt) {
    engine::FileWriter w;
    w.write(dir / "a", "old");
    w.flush();
    engine::injectWriteFaultForTests(engine::WriteFault::Rename);
    w.write(dir / "a", "new");
    w.flush();
    EXPECT_EQ(engine::readAll(dir / "a").value_or(""), "old");  // the previous file is kept
    EXPECT_TRUE(w.takeFailure(dir / "a"));
    EXPECT_FALSE(w.takeFailure(dir / "a"));
    engine::injectWriteFaultForTests(engine::WriteFault::Open);
    w.write(dir / "a", "newer");
    w.flush();
    // The Open fault was used up by the write before: nothing resets it here, yet this write
    // succeeds.
    w.write(dir / "a", "newest");  // asked for again before the failure was taken
    w.flush();
    EXPECT_FALSE(w.takeFailure(dir / "a"));
    EXPECT_EQ(engine::readAll(dir / "a").value_or(""), "newest");
}

TEST_F(FileWriterTest, PendingWritesAreFinishedWhenTheWriterEnds) {
    {
        engine::FileWriter w;
        for (int i = 0; i < 20; ++i)
            w.write(dir / ("f" + std::to_string(i)), std::string(4096, 'x'));
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(engine::readAll(dir / ("f" + std::to_string(i))).value_or("").size(), 4096u);
}

}  // namespace
