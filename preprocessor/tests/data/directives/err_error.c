before
#error   stop   here
after
