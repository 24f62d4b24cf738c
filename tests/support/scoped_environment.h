#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaloon::testing {

// Sets each of names to its entry in values, or unsets it when values has none; puts every one
// back as it was on destruction.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::vector<std::string>& names,
                    const std::map<std::string, std::string>& values) {
    for (const std::string& name : names) {
      const char* value = ::getenv(name.c_str());
      _saved[name] = value == nullptr ? std::nullopt : std::optional<std::string>(value);
      const auto wanted = values.find(name);
      if (wanted == values.end()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), wanted->second.c_str(), 1);
      }
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : _saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> _saved;
};

}  // namespace tessaloon::testing
