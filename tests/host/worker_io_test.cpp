// The writes that leave the signals to the program's thread: what a pipe takes
// now without a wait (the restore bytes written from a signal handler), and all
// of it with waits of their own (the workers, the restore writer).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "machine/host/system/worker_io.h"

namespace {

struct pipe_ends {
    int read = -1;
    int write = -1;
    explicit pipe_ends(int flags)
    {
        int fds[2];
        if (pipe2(fds, flags) == 0) {
            read = fds[0];
            write = fds[1];
        }
        signal(SIGPIPE, SIG_IGN);
    }
    ~pipe_ends()
    {
        if (read >= 0)
            close(read);
        if (write >= 0)
            close(write);
    }
    void close_read()
    {
        close(read);
        read = -1;
    }
};

// Fills the pipe until it takes no more: how many bytes it holds.
size_t fill(int fd)
{
    std::string block(4096, 'f');
    size_t held = 0;
    for (;;) {
        ssize_t n = write(fd, block.data(), block.size());
        if (n <= 0)
            return held;
        held += static_cast<size_t>(n);
    }
}

}  // namespace

TEST(worker_io, what_is_taken_now_stops_short_where_the_pipe_does_and_says_why)
{
    const std::string bytes(100, 'x');
    {
        pipe_ends p(O_NONBLOCK);
        int error = -1;
        EXPECT_EQ(write_what_is_taken(p.write, bytes.data(), bytes.size(), error), bytes.size());
        EXPECT_EQ(error, 0);
    }
    {
        pipe_ends p(O_NONBLOCK);
        fill(p.write);
        // Room for a part: the pipe takes whole pages only, so read one out.
        char page[4096];
        ASSERT_EQ(read(p.read, page, sizeof page), static_cast<ssize_t>(sizeof page));
        const std::string more(3 * 4096, 'y');
        int error = 0;
        EXPECT_EQ(write_what_is_taken(p.write, more.data(), more.size(), error), 4096u);
        EXPECT_EQ(error, EAGAIN);
    }
    {
        pipe_ends p(O_NONBLOCK);
        p.close_read();
        int error = 0;
        EXPECT_EQ(write_what_is_taken(p.write, bytes.data(), bytes.size(), error), 0u);
        EXPECT_EQ(error, EPIPE);
    }
}

TEST(worker_io, all_of_it_waits_while_the_pipe_is_full_and_gives_up_when_its_reader_goes)
{
    // Far more than the pipe holds, to a reader that drains it while the
    // writer waits.
    std::string bytes(1 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    {
        pipe_ends p(O_NONBLOCK);
        std::string got;
        std::thread reader([&] {
            char block[8192];
            int fd = p.read;
            fcntl(fd, F_SETFL, 0);
            for (;;) {
                ssize_t n = read(fd, block, sizeof block);
                if (n <= 0)
                    break;
                got.append(block, static_cast<size_t>(n));
            }
        });
        EXPECT_TRUE(write_all_from_worker(p.write, bytes.data(), bytes.size()));
        close(p.write);
        p.write = -1;
        reader.join();
        EXPECT_TRUE(got == bytes) << got.size() << " bytes arrived of " << bytes.size();
    }
    {
        pipe_ends p(O_NONBLOCK);
        std::thread reader([&] {
            char block[4096];
            int fd = p.read;
            fcntl(fd, F_SETFL, 0);
            // One page, then the reader goes while the writer waits for room.
            ssize_t n = read(fd, block, sizeof block);
            (void)n;
            p.close_read();
        });
        EXPECT_FALSE(write_all_from_worker(p.write, bytes.data(), bytes.size()));
        reader.join();
    }
}
