-- wrk script: every request carries the bearer token of the signed-in bench account.
wrk.headers["Authorization"] = "Bearer " .. os.getenv("LANXI_BENCH_TOKEN")
