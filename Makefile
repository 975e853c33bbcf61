# The two commands of the README. Everything they need is installed by scripts/install-deps.sh.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: play test build-release build-debug deps bench clean format format-check web web-serve web-test web-test-if-built

deps:
	@./scripts/install-deps.sh

build-release: deps
	cmake --preset release -DLAIRKEEP_TESTS=OFF
	cmake --build --preset release -j $(JOBS) --target lairkeep

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

play: build-release
	./build/release/lairkeep $(ARGS)

# After the debug tests, the short fuzz runs: a clang build of the readers alone (fuzz/), then the
# browser test when there is a web build (make web makes one; make test never does).
test: build-debug format-check
	ctest --preset debug -j $(JOBS)
	@command -v clang++ >/dev/null 2>&1 || { echo "make test: clang++ is missing; scripts/install-deps.sh installs clang and libclang-rt-14-dev" >&2; exit 1; }
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)
	@$(MAKE) --no-print-directory web-test-if-built

# The browser version in build/web/ (Emscripten; the first build also builds its libraries).
web:
	JOBS=$(JOBS) ./scripts/web-build.sh

# Serves build/web/ on http://localhost:8080/ (PORT=... for another port).
PORT ?= 8080
web-serve:
	node tests/web/serve.js $(PORT)

# The web build in Chromium, as on a phone: screenshots in build/web-test/.
web-test:
	./scripts/web-test.sh

web-test-if-built:
	@if [ -f build/web/index.html ]; then \
	  ./scripts/web-test.sh; \
	else \
	  echo "make test: SKIPPED the browser test: there is no web build (make web builds one, then make web-test runs it)"; \
	fi

bench: deps
	cmake --preset release -DLAIRKEEP_TESTS=OFF
	cmake --build --preset release -j $(JOBS) --target lairkeep_bench lairkeep
	./scripts/bench

SOURCES = find engine game story persistence services presentation app tests bench fuzz -name '*.h' -o -name '*.cpp' 2>/dev/null

format:
	$(SOURCES) | xargs clang-format -i

# Fails, naming the files, when any source differs from what clang-format makes of it.
format-check: deps
	@$(SOURCES) | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
