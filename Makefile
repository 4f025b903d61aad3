# Entry points: `make play` sets up, builds and starts the game; `make test` sets up, builds and
# runs every test, the browser test included (run as root or with sudo). `make web` builds the
# browser version into dist/ and `make serve` shows it on http://127.0.0.1:$(PORT)/. On a machine
# without make, `./tanglehop.sh play` (test, web, serve) installs it first.
BUILD_DIR ?= build
WEB_BUILD_DIR ?= build-web
DIST_DIR ?= dist
PORT ?= 8000
JOBS ?= $(shell nproc)
export JOBS PORT

.PHONY: setup build play test test-web test-web-only web serve bench clean format

setup:
	./scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

play: build
	./$(BUILD_DIR)/apps/tanglehop/tanglehop

test: build web
	ctest --preset default -j $(JOBS)
	$(MAKE) --no-print-directory test-web-only

# The browser test alone: test-web builds the page first, test-web-only takes the one in dist/.
test-web: web
	$(MAKE) --no-print-directory test-web-only

test-web-only:
	npm ci --no-audit --no-fund
	TANGLEHOP_DIST=$(DIST_DIR) node --test tests/web/

web: setup
	./scripts/build-web.sh $(WEB_BUILD_DIR) $(DIST_DIR)

serve: web
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(DIST_DIR)

bench: build
	./scripts/run-benchmarks.sh $(BUILD_DIR)

format:
	./scripts/format.sh

clean:
	rm -rf $(BUILD_DIR) $(WEB_BUILD_DIR) $(DIST_DIR)
