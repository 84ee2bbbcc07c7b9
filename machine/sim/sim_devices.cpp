// The command processor, the I/O ports and the BIOS call of the simulated machine.
#include <map>
#include <optional>

#include "machine/sim/sim_state.h"

namespace {

constexpr size_t longest_command_line = 123;
constexpr long default_port_read_limit = 1000000;

std::optional<std::string> comspec;
int command_code;
uint32_t command_ms;
std::vector<sim_command> commands;

struct port_script {
    std::vector<byte> values;
    // Index in values of the byte the next read gives; it stops at the last one.
    size_t next;
};
std::map<uint16_t, port_script> port_scripts;
std::vector<sim_port_event> port_reads;
std::vector<sim_port_event> port_writes;
std::vector<sim_interrupt> interrupts;
long port_read_limit;

}  // namespace

void sim_reset_devices()
{
    comspec = "A:\\COMMAND.COM";
    command_code = 0;
    command_ms = 0;
    commands.clear();
    port_scripts.clear();
    port_reads.clear();
    port_writes.clear();
    interrupts.clear();
    port_read_limit = default_port_read_limit;
}

void sim_set_comspec(const char* value)
{
    // Null stands for a variable that is not set, and run_command then fails.
    if (value == nullptr)
        comspec.reset();
    else
        comspec = value;
}

void sim_set_command_result(int code, uint32_t ms)
{
    command_code = code;
    command_ms = ms;
}

const std::vector<sim_command>& sim_commands()
{
    return commands;
}

int run_command(const char* line)
{
    std::string text = line;
    // Refused before anything happens: without a COMSPEC, or with a line of 124 bytes or more,
    // nothing is flushed or recorded and no time passes.
    if (!comspec || text.size() > longest_command_line)
        return -1;
    // What the command writes to standard output comes after what the program wrote.
    sim_flush_output();
    // Stamped with the start of the command: at 1000 ms with a command_ms of 500, the entry says
    // 1000 and the program goes on at 1500.
    commands.push_back(sim_command{sim_now_ms(), text});
    sim_advance(command_ms);
    return command_code;
}

void sim_script_port(uint16_t port, std::vector<byte> values)
{
    // A new script replaces the port's old one and starts at its first value.
    port_scripts[port] = port_script{std::move(values), 0};
}

const std::vector<sim_port_event>& sim_port_reads()
{
    return port_reads;
}

const std::vector<sim_port_event>& sim_port_writes()
{
    return port_writes;
}

const std::vector<sim_interrupt>& sim_interrupts()
{
    return interrupts;
}

void sim_set_port_read_limit(long reads)
{
    port_read_limit = reads;
}

byte port_in(uint16_t port)
{
    // port_reads holds the reads of every port, so the limit is on their total, not on this port
    // alone. The check comes before the read is recorded: exactly port_read_limit reads succeed,
    // and the next one ends the run.
    if (static_cast<long>(port_reads.size()) >= port_read_limit)
        sim_fail("port " + std::to_string(port) + " read " + std::to_string(port_read_limit) +
                 " times: the program waits for ever");
    // A port with no script, or with an empty one, reads as zero.
    byte value = 0x00;
    auto script = port_scripts.find(port);
    if (script != port_scripts.end() && !script->second.values.empty()) {
        port_script& s = script->second;
        value = s.values[s.next];
        // The last value repeats for ever: a script of 1, 2 reads as 1, 2, 2, 2. A loop that polls
        // a status port thus sees the final state hold.
        if (s.next + 1 < s.values.size())
            ++s.next;
    }
    port_reads.push_back(sim_port_event{sim_now_ms(), port, value});
    return value;
}

void port_out(uint16_t port, byte value)
{
    // Writes are only recorded; they change nothing that port_in returns.
    port_writes.push_back(sim_port_event{sim_now_ms(), port, value});
}

uint16_t interrupt_call(int number, uint16_t ax)
{
    interrupts.push_back(sim_interrupt{sim_now_ms(), number, ax});
    // The printer BIOS answers "ready" at once.
    return static_cast<uint16_t>(0x0100 | (ax & 0xFF));
}
