b_header __FILE__
