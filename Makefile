# Entry points: `make play` sets up, builds and starts the game; `make test` sets up, builds and
# runs every test. Both work from a fresh Debian 12 machine (run as root or with sudo).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build play test bench clean format

setup:
	./scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

play: build
	./$(BUILD_DIR)/apps/tanglehop/tanglehop

test: build
	ctest --preset default -j $(JOBS)

bench: build
	./scripts/run-benchmarks.sh $(BUILD_DIR)

format:
	find engine game quillmoor apps tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
