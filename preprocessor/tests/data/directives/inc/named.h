in_header __LINE__ __FILE__
