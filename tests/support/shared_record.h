#pragma once

#include "settings/config.h"

namespace tessaloon::test {

// The record behind the lock, for a test whose own thread is the only one touching it.
inline Config& unlocked_record(SharedConfig& shared) {
  return const_cast<Config&>(shared.read().cfg);
}

}  // namespace tessaloon::test
