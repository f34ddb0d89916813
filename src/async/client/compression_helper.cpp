/*
 * Packs and unpacks bytes in the LZF format, directly or on a background thread. The two lzf
 * functions work on a buffer of fixed size and report when it is too small; the wrappers around
 * them double the buffer and start again from the beginning. Asynchronous jobs pass through a
 * queue to one detached thread, which is started by the first job. A shared atomic flag lets a
 * caller stop a job between two buffer sizes.
 */
#include "async/client/compression_helper.h"

#include "engine/core/log.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace QORVX {

namespace {

// Holds, per hash slot, the last input position seen there, or -1. It is refilled at the start of
// lzf_compress, since positions from an earlier input would point at unrelated bytes.
std::array<std::int64_t, CompressionHelper::HSIZE> HashTable;

// The mutex guards both the job queue and the start of the thread, so two first calls cannot start
// two threads.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::vector<std::uint8_t>, std::function<void(std::optional<std::vector<std::uint8_t>>)>>>
        jobs;
    std::optional<std::thread> thread;
};
Worker& DecompressionWorker() {
    static auto* worker = new Worker; // lives to the end of the process with its detached thread
    return *worker;
}
std::atomic<bool> runActOnBytesWithCallback = false;

// Multiplies and keeps the top HLOG bits. Equal triples share a slot, but different ones may too,
// so the compressor still compares the bytes.
unsigned Slot(std::uint32_t v) {
    return ((v * 2654435761u) >> (32 - CompressionHelper::HLOG)) & (CompressionHelper::HSIZE - 1);
}
// Reads up to at + 2, so the caller must make sure that index is inside the input.
std::uint32_t Three(std::span<const std::uint8_t> in, std::size_t at) {
    return (std::uint32_t{in[at]} << 16) | (std::uint32_t{in[at + 1]} << 8) | in[at + 2];
}

/// Decodes with growing buffers; `keepGoing` is asked after every buffer that was too small.
std::optional<std::vector<std::uint8_t>> Decode(std::span<const std::uint8_t> bytes,
                                                const std::function<bool()>& keepGoing) {
    if (bytes.empty())
        return std::vector<std::uint8_t>{};
    // Starts at twice the input size and doubles: 100 bytes are tried with 200, then 400. The
    // empty case is dealt with above, as doubling zero would never get anywhere.
    std::vector<std::uint8_t> buffer(bytes.size() * 2);
    while (true) {
        const auto result = CompressionHelper::lzf_decompress(bytes, buffer);
        if (!result.tooSmall) {
            buffer.resize(result.written);
            return buffer;
        }
        if (!keepGoing())
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

CompressionHelper::Result CompressionHelper::lzf_compress(std::span<const std::uint8_t> in,
                                                          std::span<std::uint8_t> out) {
    HashTable.fill(-1);
    const std::size_t n = in.size();
    std::size_t ip = 0, op = 0;
    std::size_t litStart = 0; // first pending literal
    auto flushLiterals = [&](std::size_t end) -> bool {
        while (litStart < end) {
            // The control byte holds run - 1 and must stay below 32, or the decoder would take it
            // for a back reference; MAX_LIT has to respect that.
            const std::size_t run = std::min<std::size_t>(end - litStart, MAX_LIT);
            // Counts the control byte, the run and one spare byte, so a run of 3 needs 5 free
            // bytes though it writes 4.
            if (op + 1 + run + 1 > out.size())
                return false;
            out[op++] = static_cast<std::uint8_t>(run - 1);
            for (std::size_t k = 0; k < run; ++k)
                out[op++] = in[litStart + k];
            litStart += run;
        }
        return true;
    };
    if (n >= 3) {
        while (ip + 2 < n) {
            const unsigned slot = Slot(Three(in, ip));
            const std::int64_t ref = HashTable[slot];
            HashTable[slot] = static_cast<std::int64_t>(ip);
            // Stores the distance less one, so a neighbour at distance 1 gives 0. An empty slot
            // also gives 0 and is turned away by the test on ref below.
            const std::size_t off = ref >= 0 ? ip - static_cast<std::size_t>(ref) - 1 : 0;
            if (ref > 0 && off < MAX_OFF && ip + 4 < n && in[ref] == in[ip] && in[ref + 1] == in[ip + 1] &&
                in[ref + 2] == in[ip + 2]) {
                std::size_t len = 3;
                // Leaves at least the last two input bytes to be written as literals. The test ip
                // + 4 < n above ensures that this part of the limit is 3 or more.
                const std::size_t maxLen = std::min<std::size_t>(MAX_REF, n - ip - 2);
                while (len < maxLen && in[ref + len] == in[ip + len])
                    ++len;
                if (!flushLiterals(ip))
                    return {0, true};
                // A match of 4 bytes at distance 3 has code 2 and off 2, written as 64 and 2. One
                // of 20 bytes at that distance has code 18, written as 224, 11 and 2.
                const std::size_t code = len - 2;
                if (op + (code < 7 ? 2 : 3) + 1 > out.size())
                    return {0, true};
                if (code < 7) {
                    out[op++] = static_cast<std::uint8_t>((code << 5) | (off >> 8));
                } else {
                    out[op++] = static_cast<std::uint8_t>((7 << 5) | (off >> 8));
                    out[op++] = static_cast<std::uint8_t>(code - 7);
                }
                out[op++] = static_cast<std::uint8_t>(off & 0xFF);
                ip += len;
                litStart = ip;
                // The match jumped over these positions without hashing them; entering the last
                // two lets later data refer to the end of the match.
                for (std::size_t back = ip - 2; back < ip; ++back)
                    if (back + 2 < n)
                        HashTable[Slot(Three(in, back))] = static_cast<std::int64_t>(back);
                continue;
            }
            ++ip;
            if (ip - litStart == MAX_LIT && !flushLiterals(ip))
                return {0, true};
        }
    }
    if (!flushLiterals(n))
        return {0, true};
    return {op, false};
}

CompressionHelper::Result CompressionHelper::lzf_decompress(std::span<const std::uint8_t> in,
                                                            std::span<std::uint8_t> out) {
    std::size_t ip = 0, op = 0;
    while (ip < in.size()) {
        const std::size_t c = in[ip++];
        if (c < 32) {
            const std::size_t run = c + 1;
            if (ip + run > in.size())
                throw LzfCorruptError("an LZF literal run is cut short");
            if (op + run > out.size())
                return {0, true};
            for (std::size_t k = 0; k < run; ++k)
                out[op++] = in[ip++];
            continue;
        }
        // Undoes the compressor's coding: 64 and 2 give a length of 2 + 2 = 4 and a distance of 0
        // + 2 + 1 = 3.
        std::size_t len = c >> 5;
        if (len == 7) {
            if (ip >= in.size())
                throw LzfCorruptError("an LZF back reference is cut short");
            len += in[ip++];
        }
        if (ip >= in.size())
            throw LzfCorruptError("an LZF back reference is cut short");
        const std::size_t back = ((c & 31) << 8) + in[ip++] + 1;
        len += 2;
        if (back > op)
            throw LzfCorruptError("an LZF back reference starts before the output");
        if (op + len > out.size())
            return {0, true};
        // Copies byte by byte because source and target may overlap: distance 1 with length 5
        // repeats the last byte five times, which a block copy would not do.
        for (std::size_t k = 0; k < len; ++k, ++op)
            out[op] = out[op - back];
    }
    return {op, false};
}

std::vector<std::uint8_t> CompressionHelper::CompressBytes(std::span<const std::uint8_t> bytes) {
    // The floor of 4 suits tiny inputs: a single byte needs 3 by the literal check, more than the
    // 2 that doubling gives.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(bytes.size() * 2, 4));
    while (true) {
        const auto result = lzf_compress(bytes, buffer);
        if (!result.tooSmall) {
            buffer.resize(result.written);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::uint8_t> CompressionHelper::DecompressBytes(std::span<const std::uint8_t> bytes) {
    // The predicate does not give up, so Decode returns a value and the dereference holds. Corrupt
    // data leaves as LzfCorruptError, while the asynchronous path turns it into nullopt.
    return *Decode(bytes, [] { return true; });
}

void CompressionHelper::DecompressBytesAsync(std::vector<std::uint8_t> bytes,
                                             std::function<void(std::optional<std::vector<std::uint8_t>>)> callback) {
    runActOnBytesWithCallback = true;
    Worker& worker = DecompressionWorker();
    std::lock_guard lock(worker.mutex);
    worker.jobs.emplace_back(std::move(bytes), std::move(callback));
    if (!worker.thread) {
        engine::LogInfo("STARTING DECOMPRESSION THREAD");
        worker.thread.emplace([&worker] {
            while (true) {
                std::unique_lock wait(worker.mutex);
                // The condition is tested before sleeping, so a job queued before the thread got
                // here is not missed.
                worker.wake.wait(wait, [&] { return !worker.jobs.empty(); });
                auto job = std::move(worker.jobs.front());
                worker.jobs.pop_front();
                // Released before the long work, so callers can queue further jobs in the
                // meantime.
                wait.unlock();
                std::optional<std::vector<std::uint8_t>> result;
                try {
                    result = Decode(job.first, [] { return runActOnBytesWithCallback.load(); });
                } catch (const LzfCorruptError&) {
                    result.reset();
                }
                // Runs on the worker thread, without the lock, so the callback may queue another
                // job. It gets nullopt for cancelled or corrupt data, holds up later jobs until it
                // returns, and must not throw.
                job.second(std::move(result));
            }
        });
        worker.thread->detach();
    }
    worker.wake.notify_one();
}

void CompressionHelper::CancelDecompression() {
    // The flag is read only after a buffer proved too small, so a job that fits its first buffer
    // still delivers its result. Queued jobs stay in the queue, and their callbacks still run.
    runActOnBytesWithCallback = false;
}

} // namespace QORVX
