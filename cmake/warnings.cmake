# Warning flags shared by every target of both builds.
add_compile_options(-Wall -Wextra -Wpedantic)
