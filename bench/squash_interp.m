% squash_interp against Octave's builtin tanh, end to end. Runs the peers
% script twice in child Octave processes: with default pages, and with
% transparent huge pages for malloc (first writes to fresh large arrays
% otherwise cost about 3 us per 4 KiB page on these machines).
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
peers = fullfile (here, "octave", "squash_interp_peers.m");
runs = {"default pages", ""; ...
        "transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1)", ...
        "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
for k = 1:rows (runs)
  printf ("--- %s\n", runs{k, 1});
  system (sprintf ("%s octave-cli --no-gui --norc --quiet '%s' '%s' 2>&1 | grep -v 'ignoring const execution_exception'", ...
                   runs{k, 2}, peers, moddir));
end
