// A repeating timer on a strand: runs `tick` every `period` until the function every() returns
// is called (from any thread).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <functional>

namespace lanxi::http {

std::function<void()> every(boost::asio::strand<boost::asio::io_context::executor_type> strand,
                            std::chrono::milliseconds period, std::function<void()> tick);

}  // namespace lanxi::http
