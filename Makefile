# The two set-up commands of this project:
#   make test   install what is missing, build, run every test
#   make run    install what is missing, build, start the engine
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)

PACKAGES := g++ cmake make pkg-config \
            libngspice0-dev ngspice \
            libwebsocketpp-dev libboost-system-dev libasio-dev \
            nlohmann-json3-dev libtinyxml-dev libsuitesparse-dev libseccomp-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            clang libclang-rt-14-dev clang-format locales-all

.PHONY: test check run build deps configure clean format

# CTest takes its job count from CTEST_PARALLEL_LEVEL, and so does the
# ThreadSanitizer build inside the suite.
test: build
	CTEST_PARALLEL_LEVEL=$(JOBS) ctest --test-dir $(BUILD_DIR) --output-on-failure

# The everyday loop: every test but the slow ones (those that wait out the
# engine's real time limits, the fuzz run and the ThreadSanitizer run).
check: build
	CTEST_PARALLEL_LEVEL=$(JOBS) ctest --test-dir $(BUILD_DIR) --output-on-failure -LE slow

run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnek-engine
	@scripts/run-engine $(BUILD_DIR)/bin/tarnek-engine

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

# Installs only the Debian packages that are not installed yet.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg -s $$p 2>/dev/null | grep -q '^Status: install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  sudo=""; [ "$$(id -u)" -ne 0 ] && sudo=sudo; \
	  $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y $$missing; \
	fi

# Rewrites every source file in the project's one style (.clang-format);
# the suite fails on a file that differs from it.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
