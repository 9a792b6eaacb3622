// Per-thread CPU time and wake-ups of this process, from /proc/self/task: what each thread of
// the host and of a loaded plug-in spends over a measurement window.
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

class ThreadUsage
{
public:
    static ThreadUsage now()
    {
        ThreadUsage usage;
        if (DIR* dir = opendir("/proc/self/task"))
        {
            while (const dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    usage.threads[std::stoi(entry->d_name)] = readThread(entry->d_name);
            closedir(dir);
        }
        return usage;
    }

    // One line: each thread that ran since `before`, busiest first, as
    // "name[tid] percent-of-a-core wake-ups-per-second".
    std::string since(const ThreadUsage& before, double wallSeconds) const
    {
        struct Row
        {
            std::string name;
            double percent;
            double wakeUps;
        };
        std::vector<Row> rows;
        for (const auto& [tid, t] : threads)
        {
            const Thread start = before.startOf(tid);
            const double percent = 100.0 * static_cast<double>(t.runNs - start.runNs) * 1.0e-9 / wallSeconds;
            const double wakeUps = static_cast<double>(t.switches - start.switches) / wallSeconds;
            if (percent > 0.0 || wakeUps > 0.0)
                rows.push_back({ t.name + "[" + std::to_string(tid) + "]", percent, wakeUps });
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.percent > b.percent; });

        std::ostringstream line;
        line.precision(3);
        for (const auto& row : rows)
            line << (line.tellp() > 0 ? ", " : "") << row.name << " " << row.percent << "% " << row.wakeUps << "/s";
        return line.str();
    }

    // Percent of one core spent since `before` by the threads that `host` did not have: those
    // the loaded plug-in started.
    double newThreadsPercent(const ThreadUsage& before, double wallSeconds, const ThreadUsage& host) const
    {
        return 100.0 * static_cast<double>(newThreadsSum(before, host, &Thread::runNs)) * 1.0e-9 / wallSeconds;
    }

    // Wake-ups per second since `before` of the threads that `host` did not have.
    double newThreadsWakeUps(const ThreadUsage& before, double wallSeconds, const ThreadUsage& host) const
    {
        return static_cast<double>(newThreadsSum(before, host, &Thread::switches)) / wallSeconds;
    }

private:
    struct Thread
    {
        std::string name;
        unsigned long long runNs = 0;     // time on a CPU
        unsigned long long switches = 0;  // voluntary context switches: the times it slept
    };

    // Thread tid as this reading found it; a thread started since counts from nothing.
    Thread startOf(int tid) const
    {
        const auto found = threads.find(tid);
        return found != threads.end() ? found->second : Thread {};
    }

    unsigned long long newThreadsSum(const ThreadUsage& before, const ThreadUsage& host,
                                     unsigned long long Thread::*counter) const
    {
        unsigned long long sum = 0;
        for (const auto& [tid, t] : threads)
            if (host.threads.count(tid) == 0)
                sum += t.*counter - before.startOf(tid).*counter;
        return sum;
    }

    static Thread readThread(const std::string& tid)
    {
        const std::string dir = "/proc/self/task/" + tid + "/";
        Thread t;
        std::getline(std::ifstream(dir + "comm"), t.name);
        std::ifstream(dir + "schedstat") >> t.runNs;
        std::ifstream status(dir + "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                t.switches = std::stoull(line.substr(line.find(':') + 1));
        return t;
    }

    std::map<int, Thread> threads;
};
