% The sharded calls on the workers of octave-parallel against one call of
% the module and the vectorised m-code peer with OpenBLAS on every thread
% (bench/octave/sharded_peers.m), on the Fashion-MNIST training set. The
% modules run on one thread in each worker; only the peer uses the BLAS
% threads. The peer is timed in a child of its own with OpenBLAS as a user
% has it: this machine sets OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE for
% older OpenBLAS builds, which hold OpenBLAS 0.3.21 to Haswell kernels on
% an AVX-512 processor, so both are unset for that child alone; the
% modules' child keeps the environment as it is. The plot goes to
% bench_sharded.png in the build folder.
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "octave"));
n = nproc ("current");
configs = {sprintf("the peers: OpenBLAS on %d threads, OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE unset", n), ...
           sprintf("env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=%d OMP_NUM_THREADS=%d", n, n), ...
           "peer"
           "the sharded calls (the environment as it is)", "", "time"};
bench_children (fullfile (here, "octave", "sharded_peers.m"), moddir, configs);
