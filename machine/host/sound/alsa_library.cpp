/*
 * Fills one table of ALSA function pointers at run time and hands the same table to every caller
 * for the rest of the run. The first call of alsa() builds it through loaded_table, and later
 * calls only return the stored result, whether the load worked or not. The device code calls
 * through its pointers, so loaded has to be true before one is used; device_close, which can run
 * with no device open, tests it first. audio_library_problem reads the error text from the same
 * table.
 */
#include "machine/host/sound/alsa_library.h"

#include "machine/host/sound/sound.h"
#include "machine/host/system/shared_library.h"

namespace {

// The versions ALSA's header binds these to: the ones a link against the
// library would take.
constexpr char v09[] = "ALSA_0.9";
// These functions exist in ALSA under two versions with different signatures: the older ones take
// or return plain values, these take pointers, as the header's declarations do. Binding one to v09
// would call it with the wrong kind of arguments.
constexpr char v09rc4[] = "ALSA_0.9.0rc4";

alsa_library loaded_table()
{
    alsa_library a;
    // Each row ties a member to its symbol and version. A function added to the struct needs a row
    // here too, or its pointer stays null.
    a.loaded = library_load("libasound.so.2", "libasound2",
                            {
                                {library_slot(a.lib_error_set_handler), "snd_lib_error_set_handler", v09},
                                {library_slot(a.config_update_free_global), "snd_config_update_free_global", v09},
                                {library_slot(a.pcm_open), "snd_pcm_open", v09},
                                {library_slot(a.pcm_close), "snd_pcm_close", v09},
                                {library_slot(a.pcm_nonblock), "snd_pcm_nonblock", v09},
                                {library_slot(a.pcm_state), "snd_pcm_state", v09},
                                {library_slot(a.pcm_prepare), "snd_pcm_prepare", v09},
                                {library_slot(a.pcm_writei), "snd_pcm_writei", v09},
                                {library_slot(a.pcm_recover), "snd_pcm_recover", v09},
                                {library_slot(a.pcm_delay), "snd_pcm_delay", v09},
                                {library_slot(a.pcm_drop), "snd_pcm_drop", v09},
                                {library_slot(a.pcm_drain), "snd_pcm_drain", v09},
                                {library_slot(a.pcm_hw_params_sizeof), "snd_pcm_hw_params_sizeof", v09},
                                {library_slot(a.pcm_hw_params_any), "snd_pcm_hw_params_any", v09},
                                {library_slot(a.pcm_hw_params_set_rate_resample),
                                 "snd_pcm_hw_params_set_rate_resample", v09},
                                {library_slot(a.pcm_hw_params_set_access), "snd_pcm_hw_params_set_access", v09},
                                {library_slot(a.pcm_hw_params_set_format), "snd_pcm_hw_params_set_format", v09},
                                {library_slot(a.pcm_hw_params_set_channels), "snd_pcm_hw_params_set_channels", v09},
                                {library_slot(a.pcm_hw_params_set_rate), "snd_pcm_hw_params_set_rate", v09},
                                {library_slot(a.pcm_hw_params_set_buffer_time_near),
                                 "snd_pcm_hw_params_set_buffer_time_near", v09rc4},
                                {library_slot(a.pcm_hw_params_set_period_time_near),
                                 "snd_pcm_hw_params_set_period_time_near", v09rc4},
                                {library_slot(a.pcm_hw_params), "snd_pcm_hw_params", v09},
                                {library_slot(a.pcm_hw_params_get_period_size), "snd_pcm_hw_params_get_period_size",
                                 v09rc4},
                                {library_slot(a.pcm_hw_params_get_buffer_size), "snd_pcm_hw_params_get_buffer_size",
                                 v09rc4},
                                {library_slot(a.pcm_sw_params_sizeof), "snd_pcm_sw_params_sizeof", v09},
                                {library_slot(a.pcm_sw_params_current), "snd_pcm_sw_params_current", v09},
                                {library_slot(a.pcm_sw_params_set_start_threshold),
                                 "snd_pcm_sw_params_set_start_threshold", v09},
                                {library_slot(a.pcm_sw_params_set_avail_min), "snd_pcm_sw_params_set_avail_min", v09},
                                {library_slot(a.pcm_sw_params), "snd_pcm_sw_params", v09},
                            },
                            a.error);
    return a;
}

}  // namespace

const alsa_library& alsa()
{
    // A function-local static is initialised once even when threads race here: the others wait
    // until the first has finished. A failed load is kept as well, so installing the library
    // mid-run changes nothing until the next run.
    static const alsa_library table = loaded_table();
    return table;
}

std::string audio_library_problem()
{
    // Asking for the problem loads the library if nothing has yet. The caller gets its own copy of
    // the text.
    return alsa().error;
}
