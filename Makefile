# The two commands of the README: `make run` and `make test`.
# Both install what is missing first (scripts/setup.sh), then build.
.PHONY: run test build setup format

setup:
	scripts/setup.sh

build: setup
	scripts/build.sh

run: build
	scripts/run.sh

test: build
	scripts/test.sh

format:
	scripts/format.sh
