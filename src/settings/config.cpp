// Placeholder until the settings store lands.
#include "settings/config.h"

#include "paths.h"

namespace tessaloon {

const Config& DEFAULT_CONFIG = *new Config(Config::parse(R"({
  "intervals_min": {"movement": 30, "eye": 20, "posture": 60, "water": 45},
  "enabled": {"movement": true, "eye": true, "posture": true, "water": true},
  "autostart": false,
  "paused": false
})"));

Config load_config() {
  return load_config(CONFIG_PATH());
}
Config load_config(const std::filesystem::path&) {
  return DEFAULT_CONFIG;
}
void save_config(const Config& cfg) {
  save_config(cfg, CONFIG_PATH());
}
void save_config(const Config&, const std::filesystem::path&) {}
std::string serialize_config(const Config& cfg) {
  return cfg.dump(2);
}

}  // namespace tessaloon
