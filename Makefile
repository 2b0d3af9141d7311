# The two commands of the README: `make run` and `make test`.
# Both install what is missing first (scripts/setup.sh), then build.
.PHONY: run test build setup format dist

setup:
	scripts/setup.sh

build: setup
	scripts/build.sh

run: build
	scripts/run.sh

test: build
	scripts/test.sh

# Release packages for one server address: make dist API_BASE_URL=https://orders.example.org
dist: setup
	API_BASE_URL=$(API_BASE_URL) scripts/dist.sh

format:
	scripts/format.sh
