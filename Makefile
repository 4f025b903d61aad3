# Entry points: `make play` sets up, builds and starts the game; `make test` sets up, builds and
# runs every test (run as root or with sudo). On a machine without make, `./tanglehop.sh play`
# and `./tanglehop.sh test` install it first.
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
	./scripts/format.sh

clean:
	rm -rf $(BUILD_DIR)
