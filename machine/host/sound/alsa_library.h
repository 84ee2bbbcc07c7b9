// ALSA's library, loaded by the first open of the device: a run that makes no
// sound never maps it. Its functions are called through this table.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

struct alsa_library {
    bool loaded = false;
    std::string error;  // why it is not, naming the Debian package
    decltype(&snd_lib_error_set_handler) lib_error_set_handler = nullptr;
    decltype(&snd_config_update_free_global) config_update_free_global = nullptr;
    decltype(&snd_pcm_open) pcm_open = nullptr;
    decltype(&snd_pcm_close) pcm_close = nullptr;
    decltype(&snd_pcm_nonblock) pcm_nonblock = nullptr;
    decltype(&snd_pcm_state) pcm_state = nullptr;
    decltype(&snd_pcm_prepare) pcm_prepare = nullptr;
    decltype(&snd_pcm_writei) pcm_writei = nullptr;
    decltype(&snd_pcm_recover) pcm_recover = nullptr;
    decltype(&snd_pcm_delay) pcm_delay = nullptr;
    decltype(&snd_pcm_drop) pcm_drop = nullptr;
    decltype(&snd_pcm_drain) pcm_drain = nullptr;
    decltype(&snd_pcm_hw_params_sizeof) pcm_hw_params_sizeof = nullptr;
    decltype(&snd_pcm_hw_params_any) pcm_hw_params_any = nullptr;
    decltype(&snd_pcm_hw_params_set_rate_resample) pcm_hw_params_set_rate_resample = nullptr;
    decltype(&snd_pcm_hw_params_set_access) pcm_hw_params_set_access = nullptr;
    decltype(&snd_pcm_hw_params_set_format) pcm_hw_params_set_format = nullptr;
    decltype(&snd_pcm_hw_params_set_channels) pcm_hw_params_set_channels = nullptr;
    decltype(&snd_pcm_hw_params_set_rate) pcm_hw_params_set_rate = nullptr;
    decltype(&snd_pcm_hw_params_set_buffer_time_near) pcm_hw_params_set_buffer_time_near = nullptr;
    decltype(&snd_pcm_hw_params_set_period_time_near) pcm_hw_params_set_period_time_near = nullptr;
    decltype(&snd_pcm_hw_params) pcm_hw_params = nullptr;
    decltype(&snd_pcm_hw_params_get_period_size) pcm_hw_params_get_period_size = nullptr;
    decltype(&snd_pcm_hw_params_get_buffer_size) pcm_hw_params_get_buffer_size = nullptr;
    decltype(&snd_pcm_sw_params_sizeof) pcm_sw_params_sizeof = nullptr;
    decltype(&snd_pcm_sw_params_current) pcm_sw_params_current = nullptr;
    decltype(&snd_pcm_sw_params_set_start_threshold) pcm_sw_params_set_start_threshold = nullptr;
    decltype(&snd_pcm_sw_params_set_avail_min) pcm_sw_params_set_avail_min = nullptr;
    decltype(&snd_pcm_sw_params) pcm_sw_params = nullptr;
};

// The table, the library loaded on the first call (from any thread). Its
// functions are there only when loaded is true: the device is opened only then.
const alsa_library& alsa();
